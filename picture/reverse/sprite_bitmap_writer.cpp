#include "picture/reverse/sprite_bitmap_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/byte_order.h"
#include "engine/parallel/ordered_writer.h"
#include "picture/colours/colour_kind.h"

namespace ky {
namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
constexpr std::size_t kPaletteBytes =
    sizeof kSpriteBitmapPalette / sizeof kSpriteBitmapPalette[0] * 4;
constexpr std::size_t kPixelOffset = kFileHeader + kInfoHeader + kPaletteBytes;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots an inch
// Bands of rows a thread may have made and waiting for their turn, and all of them at most.
constexpr int kBandsPerThread = 4;
// Bands of rows between these sizes, a few a thread: with 64 KiB ones on a large bitmap, handing
// them over in order took three times as long as making them.
constexpr std::size_t kMinBand = std::size_t{64} << 10;
constexpr std::size_t kMaxBand = std::size_t{1} << 20;
constexpr std::size_t kInFlightBytes = std::size_t{32} << 20;

// Each bit of a byte spread to bit 0 of its own byte, the top bit into byte 0.
constexpr std::array<std::uint64_t, 256> makeSpreadTable() {
  std::array<std::uint64_t, 256> table{};
  for (std::size_t v = 0; v < 256; ++v)
    for (std::size_t bit = 0; bit < 8; ++bit)
      if ((v >> (7 - bit)) & 1u) table[v] |= std::uint64_t{1} << (8 * bit);
  return table;
}
constexpr auto kSpread = makeSpreadTable();
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

// Eight pixels' palette entries from eight bits of each plane: the shade's entry (light 1,
// dark 2, both 3) where the mask is set, entry 4 where it is not.
std::uint64_t entries(std::uint32_t mask, std::uint32_t dark, std::uint32_t light, int shift) {
  const std::uint64_t m = kSpread[(mask >> shift) & 0xFF];
  const std::uint64_t shade = kSpread[(light >> shift) & 0xFF] | kSpread[(dark >> shift) & 0xFF]
                                                                     << 1;
  return (shade & m * 3) | (m ^ kOnes) << 2;
}

void putRow(char* out, const RowBits& row) {
  for (int x = 0; x < row.size; x += 8) {
    const std::uint64_t e = entries(row.mask, row.dark, row.light, row.size - 8 - x);
    std::memcpy(out + x, &e, 8);
  }
}

// Rows first .. last-1 at out, the last one first, as a bottom-up bitmap stores them.
void putRowsUpward(const SpritePlanes& sprites, std::size_t first, std::size_t last, char* out) {
  const auto width = static_cast<std::size_t>(sprites.width());
  std::size_t start = 0;
  for (const std::vector<RowBits>& part : sprites.parts()) {
    if (start >= last) break;
    const std::size_t end = start + part.size();
    for (std::size_t y = std::max(first, start); y < std::min(last, end); ++y)
      putRow(out + (last - 1 - y) * width, part[y - start]);
    start = end;
  }
}

// A grid's rows first .. last-1 at out, the last one first; cells past the last sprite are
// transparent (entry 4).
void putGridRowsUpward(const SpritePlanes& sprites, int columns, std::size_t first,
                       std::size_t last, char* out) {
  const auto s = static_cast<std::size_t>(sprites.edge());
  const auto cells = static_cast<std::size_t>(columns);
  const auto count = static_cast<std::size_t>(sprites.count());
  for (std::size_t y = first; y < last; ++y) {
    char* line = out + (last - 1 - y) * s * cells;
    for (std::size_t c = 0; c < cells; ++c) {
      const std::size_t sprite = (y / s) * cells + c;
      if (sprite < count) {
        putRow(line + c * s, sprites.row(static_cast<int>(sprite * s + y % s)));
      } else {
        std::memset(line + c * s, 4, s);
      }
    }
  }
}

std::size_t gridRows(const SpritePlanes& sprites, int columns) {
  const auto cells = static_cast<std::size_t>(columns);
  const auto count = static_cast<std::size_t>(sprites.count());
  return (count + cells - 1) / cells * static_cast<std::size_t>(sprites.edge());
}

void putHeaders(char* p, const SpritePlanes& sprites, int columns, const ShadeSet& shades) {
  const auto width = static_cast<std::uint32_t>(sprites.width() * columns);
  const auto height =
      static_cast<std::uint32_t>(columns == 1 ? sprites.rowCount() : gridRows(sprites, columns));
  *p++ = 'B';
  *p++ = 'M';
  putLe32(p, static_cast<std::uint32_t>(kPixelOffset + std::size_t{width} * height));
  putLe32(p, 0);
  putLe32(p, static_cast<std::uint32_t>(kPixelOffset));
  putLe32(p, kInfoHeader);
  putLe32(p, width);
  putLe32(p, height);  // positive: bottom-up, as every reader expects
  putLe16(p, 1);       // planes
  putLe16(p, 8);       // bits a pixel
  putLe32(p, 0);       // no compression
  putLe32(p, width * height);
  putLe32(p, kPixelsPerMetre);
  putLe32(p, kPixelsPerMetre);
  putLe32(p, static_cast<std::uint32_t>(std::size(kSpriteBitmapPalette)));
  putLe32(p, 0);
  for (const std::uint32_t colour : spriteBitmapPalette(shades)) putLe32(p, colour);  // B, G, R, 0
}

// Rows 0 .. rows-1 of `width` bytes each, made in bands from the bottom by put(first, last, out)
// on up to `threads` threads, the first band holding the last rows, handed to sink in order.
template <typename Put>
void writeBands(std::size_t rows, std::size_t width, int threads, Put put, TextSink& sink,
                TaskPool* pool) {
  const int most = std::max(1, threads);
  const std::size_t share = rows * width / static_cast<std::size_t>(kBandsPerThread * most);
  const std::size_t bandRows =
      std::max<std::size_t>(1, std::clamp(share, kMinBand, kMaxBand) / width);
  const int bands = static_cast<int>((rows + bandRows - 1) / bandRows);
  const auto produce = [&](int band, std::string& buffer) {
    const std::size_t last = rows - static_cast<std::size_t>(band) * bandRows;
    const std::size_t first = last - std::min(bandRows, last);
    buffer.resize((last - first) * width);
    put(first, last, buffer.data());
  };
  // Each thread started has a few bands to make, or it would cost more than it saves.
  const int used = std::clamp(bands / kBandsPerThread, 1, most);
  const auto inFlight = static_cast<int>(std::clamp<std::size_t>(
      kInFlightBytes / (bandRows * width), 1, static_cast<std::size_t>(kBandsPerThread * used)));
  writeInOrder(used, bands, inFlight, produce, sink, pool);
}

}  // namespace

std::array<std::uint32_t, 5> spriteBitmapPalette(const ShadeSet& shades) {
  std::array<std::uint32_t, 5> palette{};
  std::copy(shades.rgb.begin(), shades.rgb.end(), palette.begin());
  // Magenta, else the first of the other pure colours that no shade is in reach of, so that the
  // bitmap reads back with no warning, even with --snap at its widest. Such a colour is 255 from
  // any other on some channel: a shade is within kMaxSnap of one at most, and four shades leave
  // two of the six.
  constexpr std::uint32_t kCandidates[] = {
      kSpriteBitmapPalette[4], 0x00FFFF, 0xFFFF00, 0xFF0000, 0x00FF00, 0x0000FF};
  const auto far = [&shades](std::uint32_t colour) {
    return std::none_of(shades.rgb.begin(), shades.rgb.end(), [colour](std::uint32_t shade) {
      for (const int shift : {16, 8, 0}) {
        const int a = static_cast<int>((colour >> shift) & 0xFF);
        const int b = static_cast<int>((shade >> shift) & 0xFF);
        if (std::abs(a - b) > kMaxSnap) return false;
      }
      return true;
    });
  };
  palette[4] = *std::find_if(std::begin(kCandidates), std::end(kCandidates), far);
  return palette;
}

std::size_t spriteBitmapSize(const SpritePlanes& sprites) {
  // A row of 16 or 32 one-byte pixels needs no padding to four bytes.
  return kPixelOffset + static_cast<std::size_t>(sprites.width()) * sprites.rowCount();
}

void writeSpriteBitmap(const SpritePlanes& sprites, TextSink& sink) {
  writeSpriteBitmap(sprites, 1, sink);
}

void writeSpriteBitmap(const SpritePlanes& sprites, int threads, TextSink& sink,
                       const ShadeSet& shades, TaskPool* pool) {
  std::array<char, kPixelOffset> headers;
  putHeaders(headers.data(), sprites, 1, shades);
  sink.write(std::string_view(headers.data(), headers.size()));
  const auto put = [&](std::size_t first, std::size_t last, char* out) {
    putRowsUpward(sprites, first, last, out);
  };
  writeBands(sprites.rowCount(), static_cast<std::size_t>(sprites.width()), threads, put, sink,
             pool);
}

std::int64_t spriteGridPixels(const SpritePlanes& sprites, int columns) {
  return static_cast<std::int64_t>(sprites.width()) * columns *
         static_cast<std::int64_t>(gridRows(sprites, columns));
}

void writeSpriteGrid(const SpritePlanes& sprites, int columns, int threads, TextSink& sink,
                     const ShadeSet& shades, TaskPool* pool) {
  if (columns <= 1) {
    writeSpriteBitmap(sprites, threads, sink, shades, pool);
    return;
  }
  std::array<char, kPixelOffset> headers;
  putHeaders(headers.data(), sprites, columns, shades);
  sink.write(std::string_view(headers.data(), headers.size()));
  const auto put = [&](std::size_t first, std::size_t last, char* out) {
    putGridRowsUpward(sprites, columns, first, last, out);
  };
  const auto width = static_cast<std::size_t>(sprites.width()) * static_cast<std::size_t>(columns);
  writeBands(gridRows(sprites, columns), width, threads, put, sink, pool);
}

std::string spriteBitmap(const SpritePlanes& sprites) {
  StringSink sink(spriteBitmapSize(sprites));
  writeSpriteBitmap(sprites, sink);
  return sink.take();
}

}  // namespace ky
