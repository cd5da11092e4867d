// Reading a grid against reading the same pixels as a column, on one thread: 32,768 sprites of
// 16×16 (a column 16 wide, a grid of 64 cells a row) and 8,192 of 32×32 (32 cells a row), each a
// bitmap of 8 Mi pixels, 8-, 24- and 32-bit. The read is what a grid changes: cutting the cells,
// counting and converting a picture decoded beforehand; the decoding (a grid's keeps every column)
// is timed alone, and on the road followed by the read. Each round times every case once, the order
// reversed every other round, so that the machine's load weighs on each alike; the medians, the
// grid's ratio to the column and the load are printed. A grid's read should cost at most 1.1×
// the column's.
//
//   grid_bench [ROUNDS]   (21 unless given)
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion.h"
#include "engine/grid_source.h"
#include "engine/sprite_sheet.h"
#include "picture/formats/bmp_decoder.h"

namespace {

constexpr int kPixels = 1 << 23;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Sprite n's pixel (x, y): the four shades on magenta, a different drawing for each sprite.
std::uint8_t entryAt(int edge, int n, int x, int y) {
  if (x < 2 || x >= edge - 2 || y < 2 || y >= edge - 2) return 0;
  return static_cast<std::uint8_t>(1 + (x / 3 + y / 4 + n) % 4);
}

constexpr std::uint32_t kColours[] = {0xFF00FFu, 0xFFFFFFu, 0xC0C0C0u, 0x808080u, 0x000000u};

// A bitmap of the sprites, `across` of them a row: 8 bits a pixel (the colours as its palette),
// 24 or 32.
std::vector<std::uint8_t> sheet(int edge, int across, int bpp) {
  const int sprites = kPixels / (edge * edge);
  const int width = edge * across;
  const int height = edge * (sprites / across);
  std::vector<std::uint8_t> out = {'B', 'M'};
  const std::uint32_t offset = bpp == 8 ? 54 + 5 * 4 : 54;
  const int stride = (width * bpp / 8 + 3) / 4 * 4;
  put32(out, offset + static_cast<std::uint32_t>(stride * height));
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(width));
  put32(out, static_cast<std::uint32_t>(height));
  out.push_back(1);
  out.push_back(0);
  out.push_back(static_cast<std::uint8_t>(bpp));
  out.push_back(0);
  for (int i = 0; i < 6; ++i) put32(out, i == 4 && bpp == 8 ? 5 : 0);
  if (bpp == 8) {
    for (const std::uint32_t c : kColours) put32(out, c);
  }
  for (int row = height - 1; row >= 0; --row) {
    for (int x = 0; x < width; ++x) {
      const int n = (row / edge) * across + x / edge;
      const std::uint8_t entry = entryAt(edge, n, x % edge, row % edge);
      if (bpp == 8) {
        out.push_back(entry);
      } else {
        for (int k = 0; k < bpp / 8; ++k)
          out.push_back(static_cast<std::uint8_t>(kColours[entry] >> (8 * k)));
      }
    }
    out.resize(out.size() + static_cast<std::size_t>(stride - width * bpp / 8));
  }
  return out;
}

// Counts the text and sums its bytes, so that nothing of it can be left unmade.
struct CheckingSink final : ky::TextSink {
  std::size_t bytes = 0;
  std::uint64_t sum = 0;
  void write(std::string_view piece) override {
    bytes += piece.size();
    for (const char c : piece) sum = sum * 31 + static_cast<unsigned char>(c);
  }
};

struct CountingSink final : ky::TextSink {
  std::size_t bytes = 0;
  void write(std::string_view piece) override { bytes += piece.size(); }
};

ky::ConvertSettings settings(ky::SpriteSize size) {
  ky::ConvertSettings s;
  s.size = size;
  s.generalName = "sprite";
  return s;
}

ky::Picture decode(const std::vector<std::uint8_t>& bytes, bool grid) {
  ky::DecodeOptions decoding;
  if (grid) decoding.columns = INT_MAX;
  return ky::decodeBmp(std::span(bytes), decoding);
}

// Cuts (a grid), counts and converts, as ky-convert does on one thread.
template <typename Sink>
void read(const ky::Picture& picture, ky::SpriteSize size, bool grid, Sink& sink) {
  std::optional<ky::GridSource> cells;
  if (grid) cells.emplace(picture, size, ky::CellOrder::Rows);
  const ky::PixelSource& source = grid ? static_cast<const ky::PixelSource&>(*cells) : picture;
  ky::convertSheet(source, ky::countSprites(source, size), settings(size), ky::ConversionThreads{1},
                   sink);
}

struct Case {
  std::string label;
  std::function<std::size_t()> run;  // the text's length
  std::vector<double> seconds;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  struct Layout {
    ky::SpriteSize size;
    int across;
    int bpp;
    std::vector<std::uint8_t> column, grid;
    ky::Picture columnPicture, gridPicture;
  };
  std::vector<Layout> layouts;
  for (const int bpp : {8, 24, 32}) {
    for (const auto& [size, across] :
         {std::pair{ky::SpriteSize::Small, 64}, {ky::SpriteSize::Large, 32}}) {
      Layout& l = layouts.emplace_back();
      l.size = size;
      l.across = across;
      l.bpp = bpp;
      l.column = sheet(ky::edge(size), 1, bpp);
      l.grid = sheet(ky::edge(size), across, bpp);
      l.columnPicture = decode(l.column, false);
      l.gridPicture = decode(l.grid, true);
      CheckingSink fromColumn, fromGrid;
      read(l.columnPicture, size, false, fromColumn);
      read(l.gridPicture, size, true, fromGrid);
      if (fromColumn.bytes != fromGrid.bytes || fromColumn.sum != fromGrid.sum) {
        std::fprintf(stderr, "grid_bench: the grid's text is not the column's\n");
        return 1;
      }
    }
  }
  std::vector<Case> cases;
  for (const Layout& l : layouts) {
    const std::string edge =
        std::to_string(ky::edge(l.size)) + " " + std::to_string(l.bpp) + "-bit";
    const auto readCase = [&l](bool grid) {
      return [&l, grid] {
        CountingSink sink;
        read(grid ? l.gridPicture : l.columnPicture, l.size, grid, sink);
        return sink.bytes;
      };
    };
    const auto roadCase = [&l](bool grid) {
      return [&l, grid] {
        const ky::Picture picture = decode(grid ? l.grid : l.column, grid);
        CountingSink sink;
        read(picture, l.size, grid, sink);
        return sink.bytes;
      };
    };
    const auto decodeCase = [&l](bool grid) {
      return [&l, grid] {
        const ky::Picture picture = decode(grid ? l.grid : l.column, grid);
        return static_cast<std::size_t>(picture.keptWidth());
      };
    };
    cases.push_back({"decode " + edge + " column", decodeCase(false), {}});
    cases.push_back({"decode " + edge + " grid", decodeCase(true), {}});
    cases.push_back({"read " + edge + " column", readCase(false), {}});
    cases.push_back({"read " + edge + " grid", readCase(true), {}});
    cases.push_back({"decode+read " + edge + " column", roadCase(false), {}});
    cases.push_back({"decode+read " + edge + " grid", roadCase(true), {}});
  }
  double before[1] = {0};
  getloadavg(before, 1);
  std::size_t bytes = 0;
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      Case& c = cases[r % 2 == 0 ? i : cases.size() - 1 - i];
      const auto t0 = std::chrono::steady_clock::now();
      bytes += c.run();
      const auto t1 = std::chrono::steady_clock::now();
      c.seconds.push_back(std::chrono::duration<double>(t1 - t0).count());
    }
  }
  double after[1] = {0};
  getloadavg(after, 1);
  for (std::size_t i = 0; i < cases.size(); i += 2) {
    const double column = median(cases[i].seconds);
    const double grid = median(cases[i + 1].seconds);
    std::printf("%-22s %7.2f ms\n%-22s %7.2f ms  (%.3fx the column)\n", cases[i].label.c_str(),
                column * 1e3, cases[i + 1].label.c_str(), grid * 1e3, grid / column);
  }
  std::printf("load %.1f -> %.1f, %d rounds, %zu bytes of text\n", before[0], after[0], rounds,
              bytes);
  return 0;
}
