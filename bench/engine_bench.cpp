// Conversion throughput against the cheapest way to produce the same number of bytes: a memset into
// a fresh std::string. Both are timed in each iteration so that the ratio compares like with like.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/conversion.h"
#include "engine/parallel/task_pool.h"
#include "engine/pixel_class.h"
#include "engine/sprite_sheet.h"
#include "engine/text_sink.h"

namespace {

// A sheet held as pixel classes, as a loaded picture is; overrides the row fast path like it does.
class ClassSheet final : public ky::PixelSource {
 public:
  ClassSheet(int width, int height) : width_(width), height_(height) {
    pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint32_t seed = 12345;
    for (auto& p : pixels_) {
      seed = seed * 1103515245u + 12345u;
      p = static_cast<ky::PixelClass>((seed >> 16) % 5);
    }
  }
  std::int32_t point(int x, int y) const override {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return ky::kOutside;
    static constexpr std::int32_t kValues[] = {0xFF00FF, ky::kWhite, ky::kLightGray, ky::kDarkGray,
                                               ky::kBlack};
    return kValues[static_cast<int>(at(x, y))];
  }
  int width() const override { return width_; }
  int height() const override { return height_; }
  void classifyRow(int y, int n, ky::PixelClass* out) const override {
    const int inside = (y < 0 || y >= height_) ? 0 : std::min(n, width_);
    if (inside > 0)
      std::memcpy(out, &pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)],
                  static_cast<std::size_t>(inside));
    for (int x = inside; x < n; ++x) out[x] = ky::PixelClass::Transparent;
  }

 private:
  ky::PixelClass at(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
  }
  int width_, height_;
  std::vector<ky::PixelClass> pixels_;
};

// The sheet and settings every case converts: `count` sprites, named and commented.
struct Workload {
  Workload(ky::ConvertSettings s, int count)
      : settings(std::move(s)),
        sheet(ky::edge(settings.size), count * ky::edge(settings.size)),
        pixels(double(count) * ky::edge(settings.size) * ky::edge(settings.size)) {
    settings.generalName = "sprite";
    settings.comment = "bench";
  }
  ky::ConvertSettings settings;
  ClassSheet sheet;
  double pixels;
};

void convert(benchmark::State& state, ky::ConvertSettings caseSettings, int count) {
  const Workload work(std::move(caseSettings), count);
  const ClassSheet& sheet = work.sheet;
  const ky::ConvertSettings& settings = work.settings;
  const double pixels = work.pixels;
  double convertSeconds = 0, memsetSeconds = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    ky::ConversionObserver quiet;
    const auto t0 = std::chrono::steady_clock::now();
    std::string text =
        ky::convertSheet(sheet, ky::countSprites(sheet, settings.size), settings, quiet);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(text.data());
    bytes = text.size();
    text = std::string();
    const auto t2 = std::chrono::steady_clock::now();
    std::string baseline(bytes, '0');
    benchmark::DoNotOptimize(baseline.data());
    benchmark::ClobberMemory();
    const auto t3 = std::chrono::steady_clock::now();
    convertSeconds += std::chrono::duration<double>(t1 - t0).count();
    memsetSeconds += std::chrono::duration<double>(t3 - t2).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["Mpx/s"] = pixels * n / convertSeconds / 1e6;
  state.counters["MB_text"] = double(bytes) / 1e6;
  state.counters["memset_ms"] = memsetSeconds / n * 1e3;
  state.counters["ratio"] = convertSeconds / memsetSeconds;
}

// Takes the text as a program passing it on does (ky-convert to a file): into a buffer it reuses.
class ReusedBufferSink final : public ky::TextSink {
 public:
  ReusedBufferSink() : buffer_(1 << 20, '\0') {}
  void write(std::string_view piece) override {
    if (used_ + piece.size() > buffer_.size()) used_ = 0;
    if (piece.size() <= buffer_.size())
      std::memcpy(buffer_.data() + used_, piece.data(), piece.size());
    used_ += piece.size();
    total += piece.size();
  }
  std::size_t total = 0;

 private:
  std::string buffer_;
  std::size_t used_ = 0;
};

// The conversion without the cost of fresh memory for its text: first-touch page faults are a
// property of the machine, not of the conversion.
void convertStreamed(benchmark::State& state, ky::ConvertSettings caseSettings, int count) {
  const Workload work(std::move(caseSettings), count);
  const ClassSheet& sheet = work.sheet;
  const ky::ConvertSettings& settings = work.settings;
  const double pixels = work.pixels;
  double seconds = 0;
  for (auto _ : state) {
    ky::ConversionObserver quiet;
    ReusedBufferSink sink;
    const auto t0 = std::chrono::steady_clock::now();
    ky::convertSheet(sheet, ky::countSprites(sheet, settings.size), settings, quiet, sink);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sink.total);
    seconds += std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["Mpx/s"] = pixels * static_cast<double>(state.iterations()) / seconds / 1e6;
}

// Counts the text and drops it, as /dev/null does: chunks made on threads are handed over whole.
class CountingSink final : public ky::TextSink {
 public:
  void write(std::string_view piece) override { total += piece.size(); }
  std::size_t total = 0;
};

// ky-convert's conversion: chunks of sprites on every hardware thread, joined in order.
void convertOnThreads(benchmark::State& state, ky::ConvertSettings caseSettings, int count) {
  const Workload work(std::move(caseSettings), count);
  const ky::ConversionThreads threads{ky::hardwareThreads()};
  double seconds = 0;
  for (auto _ : state) {
    CountingSink sink;
    const auto t0 = std::chrono::steady_clock::now();
    ky::convertSheet(work.sheet, ky::countSprites(work.sheet, work.settings.size), work.settings,
                     threads, sink);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sink.total);
    seconds += std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["Mpx/s"] = work.pixels * static_cast<double>(state.iterations()) / seconds / 1e6;
  state.counters["threads"] = threads.threads;
}

ky::ConvertSettings settings16(bool masked) {
  ky::ConvertSettings s;
  s.size = ky::SpriteSize::Small;
  s.masked = masked;
  return s;
}

ky::ConvertSettings settings32(ky::TargetFormat format) {
  ky::ConvertSettings s;
  s.size = ky::SpriteSize::Large;
  s.format = format;
  s.sizeLines = true;
  return s;
}

// One streamed conversion's seconds.
double streamedSeconds(const Workload& work, const ky::ConvertSettings& settings) {
  ky::ConversionObserver quiet;
  ReusedBufferSink sink;
  const auto t0 = std::chrono::steady_clock::now();
  ky::convertSheet(work.sheet, ky::countSprites(work.sheet, settings.size), settings, quiet, sink);
  const auto t1 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(sink.total);
  return std::chrono::duration<double>(t1 - t0).count();
}

// A notation against the default on the same sheet, the two timed in turn in each iteration so
// that the load of the machine weighs on both alike; ratio is the notation's time over the
// default's, per sprite as the sprites are the same.
void notationRatio(benchmark::State& state, ky::ConvertSettings caseSettings, ky::Notation notation,
                   int count) {
  const Workload work(std::move(caseSettings), count);
  ky::ConvertSettings other = work.settings;
  other.notation = notation;
  double defaultSeconds = 0, notationSeconds = 0;
  bool first = true;
  for (auto _ : state) {
    double seconds;
    if (first) {
      defaultSeconds += streamedSeconds(work, work.settings);
      notationSeconds += seconds = streamedSeconds(work, other);
    } else {
      notationSeconds += seconds = streamedSeconds(work, other);
      defaultSeconds += streamedSeconds(work, work.settings);
    }
    first = !first;
    state.SetIterationTime(seconds);
  }
  state.counters["Mpx/s"] =
      work.pixels * static_cast<double>(state.iterations()) / notationSeconds / 1e6;
  state.counters["ratio"] = notationSeconds / defaultSeconds;
}

void registerNotationCases() {
  using K = ky::OutputKind;
  using S = ky::Syntax;
  using R = ky::Radix;
  struct Layout {
    const char* name;
    ky::ConvertSettings settings;
    int count;
  };
  const Layout layouts[] = {{"16_masked", settings16(true), 65536},
                            {"16_unmasked", settings16(false), 65536},
                            {"32_graphlib", settings32(ky::TargetFormat::Graphlib), 16384},
                            {"32_genlib", settings32(ky::TargetFormat::Genlib), 16384}};
  struct Written {
    const char* name;
    ky::Notation notation;
  };
  const Written notations[] = {{"hex", {K::Assembler, S::Motorola, R::Hex}},
                               {"dec", {K::Assembler, S::Motorola, R::Decimal}},
                               {"gnu", {K::Assembler, S::Gnu, R::Binary}},
                               {"gnu_hex", {K::Assembler, S::Gnu, R::Hex}},
                               {"gnu_dec", {K::Assembler, S::Gnu, R::Decimal}},
                               {"binary", {K::Binary, S::Motorola, R::Binary}},
                               {"c", {K::C, S::Motorola, R::Binary}}};
  for (const Layout& layout : layouts) {
    for (const Written& w : notations) {
      const std::string name = std::string("notation") + layout.name + "/" + w.name;
      benchmark::RegisterBenchmark(name.c_str(), notationRatio, layout.settings, w.notation,
                                   layout.count)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->MinTime(1.0);
    }
  }
}

}  // namespace

BENCHMARK_CAPTURE(convert, sprite16_masked_65536, settings16(true), 65536)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(convert, sprite16_unmasked_65536, settings16(false), 65536)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(convert, sprite32_graphlib_16384, settings32(ky::TargetFormat::Graphlib), 16384)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(convert, sprite32_genlib_16384, settings32(ky::TargetFormat::Genlib), 16384)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

BENCHMARK_CAPTURE(convertStreamed, sprite16_masked_65536, settings16(true), 65536)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(convertStreamed, sprite32_graphlib_16384, settings32(ky::TargetFormat::Graphlib),
                  16384)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

BENCHMARK_CAPTURE(convertOnThreads, sprite16_masked_65536, settings16(true), 65536)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(convertOnThreads, sprite32_graphlib_16384, settings32(ky::TargetFormat::Graphlib),
                  16384)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

int main(int argc, char** argv) {
  registerNotationCases();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
