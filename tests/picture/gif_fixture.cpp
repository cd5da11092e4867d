/*
 * Builds GIF files in byte vectors along two separate paths. encodeGif writes the format by hand:
 * header and tables first, then each frame's indices through lzwCodes and putBlocks, with
 * interlacedOrder reordering the rows beforehand where asked. makeGif only wraps its layout as a
 * one-frame file for encodeGif. compressedGif leaves the encoding to giflib, whose bytes reach the
 * vector through writeOutput.
 */
#include "tests/picture/gif_fixture.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace ky::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as GIF stores its 16-bit fields: 300 becomes 0x2C, 0x01. Higher bits are
// dropped.
void put16(Bytes& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Smallest bits, at least 1, with 2^bits >= colours: 5 gives 3. An empty palette also gives 1, so
// callers test for emptiness themselves.
int bitsFor(std::size_t colours) {
  int bits = 1;
  while ((std::size_t{1} << bits) < colours) ++bits;
  return bits;
}

// A colour table of 2^bits entries; the packed field's size bits are bits - 1.
void putTable(Bytes& out, const std::vector<std::uint32_t>& palette, int bits) {
  for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
    const std::uint32_t c = i < palette.size() ? palette[i] : 0;
    out.insert(out.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                           static_cast<std::uint8_t>(c)});
  }
}

// Clear is 2^codeSize; after a clear the table starts at clear + 2 and each code but the first
// adds an entry, so clear - 2 codes between clears keep every code at codeSize + 1 bits.
Bytes lzwCodes(const std::vector<std::uint8_t>& indices, int codeSize) {
  // codeSize must be at least 2, since 1 would make run 0 and i % run a division by zero. With
  // codeSize 2, indices 1, 2, 3 go out as the 3-bit codes 4, 1, 2, 4, 3, 5, packed as 0x8C, 0xB8,
  // 0x02.
  const unsigned clear = 1u << codeSize;
  const int width = codeSize + 1;
  const std::size_t run = clear - 2;
  Bytes packed;
  std::uint32_t bits = 0;
  int count = 0;
  const auto code = [&](unsigned c) {
    // Codes fill each byte from its lowest bit. Nothing masks c, so a value wider than width would
    // spill into the next code.
    bits |= c << count;
    count += width;
    while (count >= 8) {
      packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  };
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (i % run == 0) code(clear);
    code(indices[i]);
  }
  code(clear + 1);
  if (count > 0) packed.push_back(static_cast<std::uint8_t>(bits));
  return packed;
}

void putBlocks(Bytes& out, const Bytes& data) {
  // A block's length is one byte, hence at most 255: 300 bytes become blocks of 255 and 45. The
  // closing 0 marks the end, so empty data yields just that byte.
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
}

// Rows in the order an interlaced frame stores them: every 8th from 0, every 8th from 4, every
// 4th from 2, every 2nd from 1.
std::vector<std::uint8_t> interlacedOrder(const GifFrame& f) {
  std::vector<std::uint8_t> out;
  const auto w = static_cast<std::size_t>(f.width);
  // For height 10 the rows come out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
  for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
    for (int y = first; y < f.height; y += step) {
      const std::size_t at = static_cast<std::size_t>(y) * w;
      // A short frame's missing rows are left out, not padded, so the rows after them move up in
      // the stream.
      if (at >= f.indices.size()) continue;
      const std::size_t n = std::min(w, f.indices.size() - at);
      out.insert(out.end(), f.indices.begin() + static_cast<std::ptrdiff_t>(at),
                 f.indices.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
  }
  return out;
}

// giflib's output callback; returning less than length would count as a failed write.
int writeOutput(GifFileType* gif, const GifByteType* data, int length) {
  auto& out = *static_cast<Bytes*>(gif->UserData);
  out.insert(out.end(), data, data + length);
  return length;
}

}  // namespace

std::vector<std::uint8_t> compressedGif(int width, int height,
                                        const std::vector<std::uint32_t>& palette,
                                        const std::function<std::uint8_t(int, int)>& pixel) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, writeOutput, &error);
  const int bits = std::max(1, bitsFor(palette.size()));
  // giflib accepts only power-of-two table sizes, hence the rounding through bitsFor.
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  for (std::size_t i = 0; i < palette.size(); ++i)
    map->Colors[i] = {static_cast<GifByteType>(palette[i] >> 16),
                      static_cast<GifByteType>(palette[i] >> 8),
                      static_cast<GifByteType>(palette[i])};
  bool ok = gif != nullptr && EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));
  for (int y = 0; ok && y < height; ++y) {
    for (int x = 0; x < width; ++x) line[static_cast<std::size_t>(x)] = pixel(x, y);
    ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
  }
  // giflib keeps its own copy of the map, so this one is freed on success and failure alike.
  GifFreeMapObject(map);
  // EGifCloseFile is tested before ok so that an opened file is closed, and its memory released,
  // even after a failed row.
  if (gif == nullptr || EGifCloseFile(gif, &error) != GIF_OK || !ok)
    throw std::runtime_error("giflib could not encode the picture");
  return out;
}

std::vector<std::uint8_t> encodeGif(const GifFile& gif) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  put16(out, gif.screenWidth);
  put16(out, gif.screenHeight);
  const int globalBits = bitsFor(gif.globalPalette.size());
  const bool global = !gif.globalPalette.empty();
  // 0x80 announces a global table: four colours give 0x91.
  out.push_back(global ? static_cast<std::uint8_t>(0x80 | 0x10 | (globalBits - 1)) : 0);
  out.insert(out.end(), {0, 0});
  if (global) putTable(out, gif.globalPalette, globalBits);
  for (const GifFrame& f : gif.frames) {
    if (f.transparent >= 0)
      out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(f.transparent), 0});
    out.push_back(0x2C);
    put16(out, f.left);
    put16(out, f.top);
    put16(out, f.width);
    put16(out, f.height);
    const int localBits = bitsFor(f.localPalette.size());
    const bool local = !f.localPalette.empty();
    out.push_back(static_cast<std::uint8_t>((local ? 0x80 | (localBits - 1) : 0) |
                                            (f.interlaced ? 0x40 : 0)));
    if (local) putTable(out, f.localPalette, localBits);
    const int tableBits = local ? localBits : global ? globalBits : 2;
    // A two-colour table still gets code size 2, the format's minimum. An explicit codeSize is
    // used as it stands, which leaves room for indices past the table.
    const int codeSize = f.codeSize != 0 ? f.codeSize : std::max(2, tableBits);
    out.push_back(static_cast<std::uint8_t>(codeSize));
    putBlocks(out, lzwCodes(f.interlaced ? interlacedOrder(f) : f.indices, codeSize));
  }
  out.push_back(0x3B);
  return out;
}

std::vector<std::uint8_t> makeGif(const GifLayout& layout) {
  std::vector<std::uint32_t> palette = layout.palette;
  // Exactly four entries, so the code size is 2 however few colours the layout names.
  palette.resize(4, 0);
  GifFrame frame;
  frame.width = layout.frameWidth;
  frame.height = layout.frameHeight;
  frame.indices = layout.indices;
  return encodeGif({layout.screenWidth, layout.screenHeight, palette, {frame}});
}

}  // namespace ky::test
