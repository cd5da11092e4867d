// From text back to a picture against the forward conversion of the same sheet: the 65,536-sprite
// 16×16 masked sheet (16.7 M pixels, 62 MiB of text). Both are timed in each iteration, their
// output handed to a sink that keeps only its last piece, as a program writing a file does; on
// one thread (argument 1) and on the hardware threads (argument 0), as ky-convert -j.
//
// Then texts of 256 MiB that are not all rows, against 256 MiB of Ky's rows: one sprite and then
// empty lines, one sprite and then comment lines, the same empty lines before the sprite (read on
// the caller's thread until the layout is settled); each read into planes, on one thread and on
// the hardware threads, with the peak of the memory the read allocates.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/parallel/task_pool.h"
#include "picture/formats/bmp_decoder.h"
#include "picture/reverse/reverse_text.h"
#include "picture/reverse/sprite_bitmap_writer.h"

namespace {

constexpr int kSprites = 65536;

class LastPieceSink final : public ky::TextSink {
 public:
  void write(std::string_view piece) override {
    const std::size_t n = std::min(piece.size(), sizeof last_);
    std::memcpy(last_, piece.data(), n);
    bytes += piece.size();
  }
  std::size_t bytes = 0;

 private:
  char last_[1 << 16];
};

// The sheet as ky-convert holds it (a decoded picture) and the text it makes of it.
struct Workload {
  Workload() {
    std::vector<ky::RowBits> rows;
    std::mt19937 random(12345);
    for (int y = 0; y < kSprites * 16; ++y) {
      const auto word = [&] { return static_cast<std::uint32_t>(random()) & 0xFFFF; };
      rows.push_back({16, word(), word(), word()});
    }
    const std::string bitmap =
        ky::spriteBitmap(ky::SpritePlanes(ky::TextLayout::Sprite16Masked, rows));
    picture = ky::decodeBmp(
        std::span(reinterpret_cast<const std::uint8_t*>(bitmap.data()), bitmap.size()));
    settings.size = ky::SpriteSize::Small;
    settings.masked = true;
    settings.generalName = "sprite";
    settings.comment = "bench";
    ky::ConversionObserver quiet;
    text = ky::convertSheet(picture, kSprites, settings, quiet);
  }
  ky::Picture picture;
  ky::ConvertSettings settings;
  std::string text;
};

const Workload& workload() {
  static const Workload work;
  return work;
}

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void reverse(benchmark::State& state) {
  const Workload& work = workload();
  const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0)) : ky::hardwareThreads();
  double forward = 0, parse = 0, backward = 0;
  for (auto _ : state) {
    LastPieceSink textOut;
    auto t0 = std::chrono::steady_clock::now();
    ky::convertSheet(work.picture, kSprites, work.settings, ky::ConversionThreads{threads},
                     textOut);
    forward += since(t0);

    t0 = std::chrono::steady_clock::now();
    const ky::SpritePlanes planes =
        ky::readSpriteText(work.text, {}, ky::Picture::kMaxPixels, ky::ReadThreads{threads});
    parse += since(t0);
    benchmark::DoNotOptimize(planes.parts().data());

    LastPieceSink bitmapOut;
    t0 = std::chrono::steady_clock::now();
    ky::reverseText(work.text, {}, threads, bitmapOut);
    const double seconds = since(t0);
    backward += seconds;
    state.SetIterationTime(seconds);
    benchmark::DoNotOptimize(bitmapOut.bytes);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["forward_ms"] = forward / n * 1e3;
  state.counters["parse_ms"] = parse / n * 1e3;
  state.counters["MiB/s"] = static_cast<double>(work.text.size()) / (backward / n) / (1 << 20);
  state.counters["ratio"] = backward / forward;
}

constexpr std::size_t kTextBytes = std::size_t{256} << 20;

enum class Filler { Rows, EmptyLines, Comments, EmptyLinesFirst };

std::string sprite16() {
  std::string text = "ship:\n";
  for (int y = 0; y < 16; ++y)
    text += " dc.w\t%1111111111111111,%0000000000000000,%1000000000000001\n";
  return text;
}

// 256 MiB of the filler, with the one sprite that makes it a text.
std::string fillerText(Filler filler) {
  std::string text;
  text.reserve(kTextBytes + 4096);
  switch (filler) {
    case Filler::Rows:
      while (text.size() < kTextBytes) text += workload().text;
      text.resize(text.rfind("sprite", kTextBytes));  // whole sprites
      return text;
    case Filler::EmptyLines:
      text = sprite16();
      text.append(kTextBytes, '\n');
      return text;
    case Filler::Comments:
      text = sprite16();
      while (text.size() < kTextBytes)
        text += "; a line of comment, as long as a row of Ky's text\n";
      return text;
    case Filler::EmptyLinesFirst:
      text.append(kTextBytes, '\n');
      return text + sprite16();
  }
  return text;
}

const std::string& filled(Filler filler) {
  static std::string texts[4];
  std::string& text = texts[static_cast<int>(filler)];
  if (text.empty()) text = fillerText(filler);
  return text;
}

// What the read allocates at most, counted by the replaced operator new below.
std::atomic<std::size_t> gLive{0};
std::atomic<std::size_t> gPeak{0};

void readFiller(benchmark::State& state) {
  const auto filler = static_cast<Filler>(state.range(0));
  const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1)) : ky::hardwareThreads();
  const std::string& text = filled(filler);
  std::size_t peak = 0;
  for (auto _ : state) {
    gPeak = gLive.load();
    const std::size_t before = gLive.load();
    const ky::SpritePlanes planes =
        ky::readSpriteText(text, {}, ky::Picture::kMaxPixels, ky::ReadThreads{threads});
    benchmark::DoNotOptimize(planes.parts().data());
    peak = std::max(peak, gPeak.load() - before);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
}

}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size + 16);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = size;
  const std::size_t live = gLive += size;
  for (std::size_t peak = gPeak.load(); live > peak && !gPeak.compare_exchange_weak(peak, live);) {
  }
  return static_cast<char*>(p) + 16;
}

// The pair replaces the library's, so malloc under new and free under delete match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - 16;
  gLive -= *static_cast<std::size_t*>(block);
  std::free(block);
}

void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}
#pragma GCC diagnostic pop

BENCHMARK(readFiller)
    ->Name("read_256MiB")
    ->ArgNames({"filler", "threads"})
    ->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

BENCHMARK(reverse)
    ->Name("reverse_sprite16_masked_65536")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

BENCHMARK_MAIN();
