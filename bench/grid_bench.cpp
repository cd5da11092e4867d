// Reading a grid against reading the same pixels as a column: 32,768 sprites of 16×16, as one
// column 16 wide and as a grid of 64 cells a row, each decoded (the grid keeping every column),
// cut and converted on one thread. The grid should cost at most 1.1× the column.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/conversion.h"
#include "engine/grid_source.h"
#include "engine/sprite_sheet.h"
#include "picture/formats/bmp_decoder.h"

namespace {

constexpr int kEdge = 16;
constexpr int kSprites = 32768;
constexpr int kAcross = 64;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Sprite n's pixel (x, y): the four shades on magenta, a different drawing for each sprite.
std::uint8_t entryAt(int n, int x, int y) {
  if (x < 2 || x > 13 || y < 2 || y > 13) return 0;
  return static_cast<std::uint8_t>(1 + (x / 3 + y / 4 + n) % 4);
}

// An 8-bit bitmap of the sprites, `across` of them a row.
std::vector<std::uint8_t> sheet(int across) {
  const int width = kEdge * across;
  const int height = kEdge * (kSprites / across);
  std::vector<std::uint8_t> out = {'B', 'M'};
  const std::uint32_t offset = 54 + 5 * 4;
  put32(out, offset + static_cast<std::uint32_t>(width * height));
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(width));
  put32(out, static_cast<std::uint32_t>(height));
  out.push_back(1);
  out.push_back(0);
  out.push_back(8);
  out.push_back(0);
  for (int i = 0; i < 6; ++i) put32(out, i == 4 ? 5 : 0);
  for (const std::uint32_t c : {0xFF00FFu, 0xFFFFFFu, 0xC0C0C0u, 0x808080u, 0x000000u})
    put32(out, c);
  for (int row = height - 1; row >= 0; --row) {
    for (int x = 0; x < width; ++x) {
      const int n = (row / kEdge) * across + x / kEdge;
      out.push_back(entryAt(n, x % kEdge, row % kEdge));
    }
  }
  return out;
}

struct CountingSink final : ky::TextSink {
  std::size_t bytes = 0;
  void write(std::string_view piece) override { bytes += piece.size(); }
};

ky::ConvertSettings settings() {
  ky::ConvertSettings s;
  s.size = ky::SpriteSize::Small;
  s.generalName = "sprite";
  return s;
}

void BM_Column(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = sheet(1);
  for (auto _ : state) {
    const ky::Picture picture = ky::decodeBmp(std::span(bytes));
    const int count = ky::countSprites(picture, ky::SpriteSize::Small);
    CountingSink sink;
    ky::convertSheet(picture, count, settings(), ky::ConversionThreads{1}, sink);
    benchmark::DoNotOptimize(sink.bytes);
  }
}
BENCHMARK(BM_Column)->Unit(benchmark::kMillisecond);

void BM_Grid(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = sheet(kAcross);
  ky::DecodeOptions decoding;
  decoding.columns = INT_MAX;
  for (auto _ : state) {
    const ky::Picture picture = ky::decodeBmp(std::span(bytes), decoding);
    const ky::GridSource grid(picture, ky::SpriteSize::Small, ky::CellOrder::Rows);
    const int count = ky::countSprites(grid, ky::SpriteSize::Small);
    CountingSink sink;
    ky::convertSheet(grid, count, settings(), ky::ConversionThreads{1}, sink);
    benchmark::DoNotOptimize(sink.bytes);
  }
}
BENCHMARK(BM_Grid)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
