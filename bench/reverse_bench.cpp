// From text back to a picture against the forward conversion of the same sheet: the 65,536-sprite
// 16×16 masked sheet (16.7 M pixels, 62 MiB of text). Both are timed in each iteration, their
// output handed to a sink that keeps only its last piece, as a program writing a file does; on
// one thread (argument 1) and on the hardware threads (argument 0), as ky-convert -j.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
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

}  // namespace

BENCHMARK(reverse)
    ->Name("reverse_sprite16_masked_65536")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

BENCHMARK_MAIN();
