/*
 * Builds BMP files in memory from small ARGB test images. makeBmp turns pixels into palette
 * indices or packed channel bits, passes indices through encodeRle when the shape asks for it, and
 * hands the finished pixel data to makeBmpWithData, which puts the headers, masks and palette in
 * front. makeBmpWithData can also be called directly with ready-made data, which it copies in
 * unchecked. The put functions overwrite fields of bytes that already exist, while the append
 * functions grow the file in order.
 */
#include "tests/picture/bmp_fixture.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace ky::test {
namespace {

// Low byte first, as BMP stores its numbers; bits above the sixteenth are dropped.
void append16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void append32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  append16(out, v & 0xFFFF);
  append16(out, v >> 16);
}

// Scales an 8-bit channel to the mask's width, rounding to nearest, and moves it into place. With
// mask 0x3E0 the shift is 5 and max is 31, so 192 gives (5952 + 127) / 255 = 23, stored as 0x2E0.
// The mask's bits must be contiguous.
std::uint32_t quantise(std::uint32_t value8, std::uint32_t mask) {
  // An absent channel adds no bits; without this the shift below would be by 32, which is
  // undefined.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  // 64 bits wide, because a mask of many bits times 255 would overflow 32.
  const std::uint64_t max = mask >> shift;
  return static_cast<std::uint32_t>((value8 * max + 127) / 255) << shift;
}

std::uint32_t compressionCode(const BmpSpec& shape) {
  switch (shape.compression) {
    case BmpCompression::None:
      return 0;
    case BmpCompression::Rle:
      // The file format has separate codes for the 8-bit and 4-bit run-length forms.
      return shape.bitsPerPixel == 8 ? 1 : 2;
    case BmpCompression::Bitfields:
      return 3;
    case BmpCompression::AlphaBitfields:
      return 6;
  }
  return 0;
}

}  // namespace

// At most ten distinct colours, so an image of them fits a 4-bit palette but may not fit a smaller
// one.
std::vector<std::uint32_t> shadesAndOthers() {
  return {kArgbWhite, kArgbLightGray, kArgbDarkGray, kArgbBlack, 0xFFBFBFBF,
          0xFFFF0000, 0xFF00FF00,     0xFF0000FF,    0xFFC0C0C1, 0xFF808081};
}

// Channels of 0 or 255 land exactly on 0 or the mask's maximum in quantise, so these lose nothing
// at shallow depths.
std::vector<std::uint32_t> pureColours() {
  return {kArgbWhite, kArgbBlack, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
}

// Even rows hold each colour for three pixels and odd rows change at every pixel, which gives
// encodeRle both runs and literals. Seven pixels wide, row 0 picks colours 0 0 0 1 1 1 2 and row 1
// picks 1 to 7, wrapped by the number of colours. The list must not be empty, as that number is
// the divisor.
TestImage sampleImage(int width, int height, const std::vector<std::uint32_t>& colours) {
  TestImage image{width, height, {}};
  const auto n = colours.size();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto ux = static_cast<std::size_t>(x);
      const auto uy = static_cast<std::size_t>(y);
      image.argb.push_back(colours[(y % 2 == 0 ? ux / 3 + uy : ux + uy) % n]);
    }
  }
  return image;
}

// Patches in place; at() throws std::out_of_range when a byte lies past the end, so the vector's
// size is left alone.
void put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes.at(at) = static_cast<std::uint8_t>(value);
  bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  put16(bytes, at, static_cast<std::uint16_t>(value));
  put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// Takes one index per byte, top row first, and emits rows bottom-up. At 8 bits the row 0 0 0 1 1 1
// 2 becomes the pairs 3 0, 3 1, 1 2 and then the row's end marker.
std::vector<std::uint8_t> encodeRle(const std::vector<std::uint8_t>& indices, int width, int height,
                                    int bitsPerPixel) {
  std::vector<std::uint8_t> out;
  const bool four = bitsPerPixel == 4;
  const auto w = static_cast<std::size_t>(width);
  for (int r = 0; r < height; ++r) {
    const std::uint8_t* row = indices.data() + static_cast<std::size_t>(height - 1 - r) * w;
    std::size_t x = 0;
    while (x < w) {
      std::size_t run = 1;
      while (x + run < w && run < 255 && row[x + run] == row[x]) ++run;
      if (run >= 2) {
        out.push_back(static_cast<std::uint8_t>(run));
        // A 4-bit run alternates between the two halves of its byte, so both must hold the same
        // index.
        out.push_back(four ? static_cast<std::uint8_t>(row[x] << 4 | row[x]) : row[x]);
        x += run;
        continue;
      }
      std::size_t literal = 1;
      // Stops before the next equal pair so that it can start a run: in 4 5 6 6 the literal is 4
      // 5. The last pixel has no neighbour to compare and joins the literal.
      while (x + literal < w && literal < 254 &&
             (x + literal + 1 >= w || row[x + literal] != row[x + literal + 1])) {
        ++literal;
      }
      // After a zero byte, counts 0, 1 and 2 mean end of line, end of bitmap and a position jump,
      // so shorter literals go out as runs of one.
      if (literal < 3) {
        for (std::size_t i = 0; i < literal; ++i) {
          out.push_back(1);
          out.push_back(four ? static_cast<std::uint8_t>(row[x + i] << 4) : row[x + i]);
        }
      } else {
        out.push_back(0);
        // The count is in pixels, not bytes, also at 4 bits where two pixels share a byte.
        out.push_back(static_cast<std::uint8_t>(literal));
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < literal; i += four ? 2 : 1, ++bytes) {
          if (four) {
            const std::uint8_t lo = i + 1 < literal ? row[x + i + 1] : 0;
            out.push_back(static_cast<std::uint8_t>(row[x + i] << 4 | lo));
          } else {
            out.push_back(row[x + i]);
          }
        }
        // Literals are padded to 16 bits: five 4-bit pixels take three bytes and one of padding.
        if (bytes % 2 != 0) out.push_back(0);
      }
      x += literal;
    }
    out.push_back(0);
    // The last row ends with the end-of-bitmap marker in place of an end of line.
    out.push_back(r + 1 < height ? 0 : 1);
  }
  return out;
}

std::vector<std::uint8_t> makeBmpWithData(int width, int height, const BmpSpec& shape,
                                          const std::vector<std::uint8_t>& data) {
  const auto headerSize = static_cast<std::uint32_t>(shape.header);
  const bool core = shape.header == BmpHeader::Core;
  const std::uint32_t compression = compressionCode(shape);
  // Masks follow the header only where it has no fields for them: all of them after Info, and just
  // alpha after V2, which already carries the colours.
  std::uint32_t masksAfter = 0;
  if (shape.header == BmpHeader::Info && compression == 3) masksAfter = 12;
  if (shape.header == BmpHeader::Info && compression == 6) masksAfter = 16;
  if (shape.header == BmpHeader::V2 && compression == 6) masksAfter = 4;
  const std::uint32_t entry = core ? 3 : 4;
  const auto paletteBytes = static_cast<std::uint32_t>(shape.palette.size()) * entry;
  // Must equal the bytes written before the data. A 40-byte header with five colours and no masks
  // after it gives 14 + 40 + 20 = 74.
  const std::uint32_t offset = 14 + headerSize + masksAfter + paletteBytes;

  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  append32(out, offset + static_cast<std::uint32_t>(data.size()));
  append32(out, 0);
  append32(out, offset);
  append32(out, headerSize);
  if (core) {
    append16(out, static_cast<std::uint32_t>(width));
    append16(out, static_cast<std::uint32_t>(height));
    append16(out, 1);
    append16(out, static_cast<std::uint32_t>(shape.bitsPerPixel));
  } else {
    append32(out, static_cast<std::uint32_t>(width));
    // A negative height tells readers that the first stored row is the top one.
    append32(out, static_cast<std::uint32_t>(shape.topDown ? -height : height));
    append16(out, 1);
    append16(out, static_cast<std::uint32_t>(shape.bitsPerPixel));
    append32(out, compression);
    append32(out, static_cast<std::uint32_t>(data.size()));
    append32(out, 2835);
    append32(out, 2835);
    append32(out, static_cast<std::uint32_t>(shape.palette.size()));
    append32(out, 0);
    const BmpMasks& m = shape.masks;
    if (headerSize >= 52) {
      append32(out, m.red);
      append32(out, m.green);
      append32(out, m.blue);
    }
    if (headerSize >= 56) append32(out, m.alpha);
    if (headerSize >= 108) append32(out, 0x73524742);  // 'sRGB'
    // Zeroes the header fields not set above and brings the file to the exact place where trailing
    // masks or the palette start.
    out.resize(14 + headerSize, 0);
    if (masksAfter >= 12) {
      append32(out, m.red);
      append32(out, m.green);
      append32(out, m.blue);
    }
    if (masksAfter == 16 || masksAfter == 4) append32(out, m.alpha);
  }
  // Entries are blue, green, red; the fourth byte is left out for Core, matching the entry size
  // used in the offset.
  for (std::uint32_t colour : shape.palette) {
    out.push_back(static_cast<std::uint8_t>(colour));
    out.push_back(static_cast<std::uint8_t>(colour >> 8));
    out.push_back(static_cast<std::uint8_t>(colour >> 16));
    if (!core) out.push_back(0);
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<std::uint8_t> makeBmp(const TestImage& image, const BmpSpec& shape) {
  const int bpp = shape.bitsPerPixel;
  const auto w = static_cast<std::size_t>(image.width);
  const auto h = static_cast<std::size_t>(image.height);
  BmpSpec actual = shape;
  std::vector<std::uint8_t> indices;
  if (bpp <= 8) {
    // Without a given palette, colours are numbered in the order they first appear.
    if (actual.palette.empty()) {
      for (std::uint32_t c : image.argb) {
        if (std::find(actual.palette.begin(), actual.palette.end(), c) == actual.palette.end()) {
          actual.palette.push_back(c);
        }
      }
    }
    if (actual.palette.size() > (std::size_t{1} << bpp)) {
      throw std::invalid_argument("more colours than the depth holds");
    }
    for (std::uint32_t c : image.argb) {
      const auto at = std::find(actual.palette.begin(), actual.palette.end(), c);
      indices.push_back(static_cast<std::uint8_t>(at - actual.palette.begin()));
    }
  }
  if (shape.compression == BmpCompression::Rle) {
    return makeBmpWithData(image.width, image.height, actual,
                           encodeRle(indices, image.width, image.height, bpp));
  }

  BmpMasks m = shape.masks;
  if (shape.compression == BmpCompression::None) {
    // Uncompressed files have fixed layouts, five bits a channel at 16 bits and eight at 32, so
    // the shape's own masks don't shape the pixels.
    m = bpp == 16 ? BmpMasks{0x7C00, 0x3E0, 0x1F, 0} : BmpMasks{0xFF0000, 0xFF00, 0xFF, 0};
  }
  // Bits that no mask claims, such as 0x8000 in the fixed 16-bit layout.
  const std::uint32_t unused =
      ~(m.red | m.green | m.blue | m.alpha) & (bpp == 16 ? 0xFFFFu : 0xFFFFFFFFu);
  // Rows are padded to four bytes: five pixels at 24 bits are 120 bits, so (120 + 31) / 32 * 4 =
  // 16 bytes.
  const std::size_t stride = (w * static_cast<std::size_t>(bpp) + 31) / 32 * 4;
  std::vector<std::uint8_t> data(stride * h, 0);
  for (std::size_t fileRow = 0; fileRow < h; ++fileRow) {
    const std::size_t y = shape.topDown ? fileRow : h - 1 - fileRow;
    std::uint8_t* out = data.data() + fileRow * stride;
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint32_t c = image.argb[y * w + x];
      if (bpp <= 8) {
        const std::size_t bit = x * static_cast<std::size_t>(bpp);
        // The leftmost pixel takes the highest bits: at 4 bits, x = 3 starts at bit 12, so it goes
        // in byte 1 with shift 0. The OR relies on the buffer starting zeroed.
        const int shift = 8 - bpp - static_cast<int>(bit % 8);
        out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | indices[y * w + x] << shift);
      } else if (bpp == 24) {
        out[3 * x] = static_cast<std::uint8_t>(c);
        out[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
        out[3 * x + 2] = static_cast<std::uint8_t>(c >> 16);
      } else {
        std::uint32_t raw = quantise((c >> 16) & 0xFF, m.red) | quantise((c >> 8) & 0xFF, m.green) |
                            quantise(c & 0xFF, m.blue) | quantise(c >> 24, m.alpha);
        // Sets the unclaimed bits in a checkerboard, so a reader that lets them affect the colour
        // gives different results for neighbouring pixels.
        if ((x + y) % 2 != 0) raw |= unused;
        for (int i = 0; i < bpp / 8; ++i) {
          out[x * static_cast<std::size_t>(bpp / 8) + static_cast<std::size_t>(i)] =
              static_cast<std::uint8_t>(raw >> (8 * i));
        }
      }
    }
  }
  return makeBmpWithData(image.width, image.height, actual, data);
}

}  // namespace ky::test
