/*
 * Turns the bytes of a BMP into a Picture, throwing PictureError for what it refuses. readHeader
 * runs first and checks sizes, masks and palette, because the pixel loops index the bytes without
 * tests of their own. The pixels then go either through decodeRle, one stream written straight to
 * the builder, or through decodeUncompressed, which picks a decoder by bit depth and may run it on
 * bands of rows. In each decoder a raw index or value passes through a small lookup before
 * builder.intern, and colours folded by a full palette are also kept exactly, beside the row.
 */
#include "bmp_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

#include "banded_decoding.h"
#include "picture_builder.h"
#include "picture_error.h"

namespace ky {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Values of the compression field. In an OS/2 header 3 and 4 mean other methods, so readHeader
// sorts those out before it compares with kBitfields.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitfields = 3;
constexpr std::uint32_t kAlphaBitfields = 6;
constexpr std::uint32_t kOpaque = 0xFF000000u;

// The refusals below all end here. None of them returns, so code after a failed test may rely on
// the condition it tested.
[[noreturn]] void fail(const std::string& reason) { throw PictureError(reason); }
[[noreturn]] void impossible(const std::string& what) { fail("en-tête impossible : " + what); }
[[noreturn]] void unsupported(const std::string& what) {
  fail("variante BMP non prise en charge : " + what);
}
[[noreturn]] void truncatedHeader() { fail("en-tête tronqué"); }
[[noreturn]] void truncatedPixels() { fail("données de pixels tronquées"); }
[[noreturn]] void rowOverrun() { fail("flux RLE qui déborde de la ligne"); }
[[noreturn]] void imageOverrun() { fail("flux RLE qui déborde de l'image"); }

// Digits come out lowest first, hence the insertion at the front. The do-while makes zero give
// "0x0" rather than a bare prefix.
std::string hex(std::uint32_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), kDigits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  return "0x" + s;
}

// Little-endian, without a bounds check: the caller must know that at + 2 bytes exist.
std::uint16_t u16(Bytes b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
std::uint32_t u32(Bytes b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// One colour channel of a 16- or 32-bit pixel, scaled exactly to 0..255 (a full 5-bit channel
// is 255, not 248).
struct Channel {
  std::uint32_t mask = 0;
  unsigned shift = 0;
  // 64 bits wide so that v * 255 in scale cannot overflow, even for a mask covering all 32 bits.
  std::uint64_t max = 0;

  // For 0x7C00 the shift is 10 and max is 31. A zero mask has no lowest bit and would give a shift
  // of 32, which is undefined, so it keeps the defaults.
  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (m != 0) {
      shift = static_cast<unsigned>(std::countr_zero(m));
      max = m >> shift;
    }
  }
  // Rounds to nearest by adding half of max: 16 in a 5-bit channel gives (4080 + 15) / 31 = 132.
  // The test for an absent channel also prevents a division by zero.
  std::uint32_t scale(std::uint32_t pixel) const {
    if (mask == 0) return 0;
    const std::uint64_t v = (pixel & mask) >> shift;
    return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
  }
};

struct Masks {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
  std::uint32_t alpha = 0;  // 0: no alpha channel, every pixel opaque
};

class PixelFormat {
 public:
  explicit PixelFormat(const Masks& m) : r_(m.red), g_(m.green), b_(m.blue), a_(m.alpha) {}
  // Without an alpha mask scale would return 0, making every pixel fully transparent, so 0xFF is
  // put in its place.
  std::uint32_t argb(std::uint32_t pixel) const {
    const std::uint32_t alpha = a_.mask != 0 ? a_.scale(pixel) : 0xFF;
    return (alpha << 24) | (r_.scale(pixel) << 16) | (g_.scale(pixel) << 8) | b_.scale(pixel);
  }

 private:
  Channel r_, g_, b_, a_;
};

// Once readHeader returns, width and height are positive, their product is within
// Picture::kMaxPixels, and the masks are valid for the depth. Two things are still open:
// dataOffset may lie past the end of the file, and the palette may be shorter than 2^bpp.
struct Header {
  // 64-bit, so that negating a height of -2^31 and multiplying the two sides both stay in range.
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool topDown = false;
  unsigned bpp = 0;
  std::uint32_t compression = kRgb;
  std::size_t dataOffset = 0;
  // Not used to bound reads; it only decides in missingPixels whether the file was cut or its
  // header is wrong.
  std::uint32_t fileSize = 0;  // as the file header declares it
  std::vector<std::uint32_t> palette;  // 0xAARRGGBB, opaque
  Masks masks;
};

// Ensures what Channel relies on: each mask present is one run of bits inside the pixel, and no
// two share a bit. A zero mask passes as an absent channel.
void checkMasks(const Masks& m, unsigned bpp) {
  const std::uint64_t limit = bpp == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  std::uint32_t seen = 0;
  for (std::uint32_t mask : {m.red, m.green, m.blue, m.alpha}) {
    if (mask == 0) continue;
    if (mask > limit) {
      impossible("masque de couleur " + hex(mask) + " hors des " + std::to_string(bpp) +
                 " bits du pixel");
    }
    // A single run of ones plus one shares no bit with itself: 0x7C00 gives 0x1F & 0x20 = 0.
    // 0x5000 gives 5 & 6 = 4 and is refused. A full 32-bit mask wraps to 0 and passes.
    const std::uint32_t run = mask >> std::countr_zero(mask);
    if ((run & (run + 1)) != 0) impossible("masque de couleur " + hex(mask) + " non contigu");
    if ((seen & mask) != 0) impossible("masques de couleur qui se chevauchent");
    seen |= mask;
  }
}

// Order matters here: each length test comes before the reads and the unsigned subtractions that
// depend on it.
Header readHeader(Bytes b) {
  if (!looksLikeBmp(b)) fail("ce fichier n'est pas une image");
  // An OS/2 bitmap array: its first entry is an ordinary file header whose offsets count from
  // the start of the array.
  std::size_t base = 0;
  if (b[0] == 'B' && b[1] == 'A') {
    if (b.size() < 16) truncatedHeader();
    if (b[14] != 'B' || b[15] != 'M') unsupported("tableau OS/2 sans bitmap");
    base = 14;
  }
  // The 14 bytes of the file header, then the 4 that give the size of the next header.
  if (b.size() < base + 18) truncatedHeader();
  Header h;
  h.fileSize = u32(b, base + 2);
  h.dataOffset = u32(b, base + 10);
  const std::uint32_t size = u32(b, base + 14);
  const std::size_t info = base + 14;
  // The 12-byte header has 16-bit dimensions, no compression field and 3-byte palette entries.
  const bool core = size == 12;
  const bool windows = size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
  // Windows sizes are matched first, so 40, 52 and 56 are not taken for OS/2 although they fit
  // this range. The minimum of 16 guarantees that planes and bit depth are present.
  const bool os2 = !windows && size >= 16 && size <= 64 && size % 4 == 0;
  if (!core && !windows && !os2) impossible("taille d'en-tête " + std::to_string(size));
  // From here on, info + size is within the file, so fields of the header can be read directly.
  if (b.size() - info < size) truncatedHeader();
  // OS/2 headers may stop after any field; the missing ones are 0.
  auto field32 = [&](std::size_t at) { return at + 4 <= size ? u32(b, info + at) : 0u; };

  unsigned planes = 0;
  std::uint32_t colorsUsed = 0;
  if (core) {
    h.width = u16(b, info + 4);
    h.height = u16(b, info + 6);
    planes = u16(b, info + 8);
    h.bpp = u16(b, info + 10);
  } else {
    // The sign has to survive: a negative height means that rows are stored from the top down.
    h.width = static_cast<std::int32_t>(field32(4));
    h.height = static_cast<std::int32_t>(field32(8));
    planes = u16(b, info + 12);
    h.bpp = u16(b, info + 14);
    h.compression = field32(16);
    colorsUsed = field32(32);
  }

  if (planes != 1) fail("nombre de plans " + std::to_string(planes) + " au lieu de 1");
  const std::uint32_t c = h.compression;
  // After this branch c is at most kRle4 for OS/2; for the others it is 0, 1, 2, 3 or 6.
  if (os2) {
    if (c == 3) unsupported("compression Huffman");
    if (c == 4) unsupported("compression RLE24");
    if (c > kRle4) unsupported("compression " + std::to_string(c));
  } else {
    if (c == 4) unsupported("JPEG intégré");
    if (c == 5) unsupported("PNG intégré");
    if (c >= 11 && c <= 13) unsupported("compression CMYK");
    if (c > kAlphaBitfields) unsupported("compression " + std::to_string(c));
  }
  const unsigned bpp = h.bpp;
  if (bpp == 64) unsupported("64 bits par pixel");
  if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    impossible(std::to_string(bpp) + " bits par pixel");
  }
  if ((c == kRle8 && bpp != 8) || (c == kRle4 && bpp != 4)) {
    impossible(std::string(c == kRle8 ? "RLE8" : "RLE4") + " avec " + std::to_string(bpp) +
               " bits par pixel");
  }
  const bool bitfields = c == kBitfields || c == kAlphaBitfields;
  if (bitfields && bpp != 16 && bpp != 32) {
    impossible("masques de couleur avec " + std::to_string(bpp) + " bits par pixel");
  }

  if (h.width == 0 || h.height == 0) fail("largeur ou hauteur nulle");
  if (h.width < 0) impossible("largeur négative (" + std::to_string(h.width) + ")");
  // The sign is moved to topDown so that later code sees a positive height.
  if (h.height < 0) {
    h.topDown = true;
    h.height = -h.height;
  }
  if (h.topDown && (c == kRle8 || c == kRle4)) impossible("RLE avec des lignes de haut en bas");
  // Tested before the builder is created, so a header cannot make it allocate for an oversized
  // picture.
  if (h.width * h.height > Picture::kMaxPixels) {
    fail("image trop grande : " + std::to_string(h.width) + " × " + std::to_string(h.height) +
         " pixels (au plus " + std::to_string(Picture::kMaxPixels) + ")");
  }

  // Moves past any masks stored after the header, and so ends where the palette may begin.
  std::size_t afterHeader = info + size;
  if (bitfields) {
    const int wanted = c == kAlphaBitfields ? 4 : 3;
    // Headers of 56 bytes or more hold four masks, 52 holds three and 40 none. With a 40-byte
    // header and kBitfields, three masks follow it and afterHeader advances by 12. With 108 bytes
    // all four are read, alpha included, although only three were asked for.
    const int inHeader = windows ? (size >= 56 ? 4 : size >= 52 ? 3 : 0) : 0;
    std::array<std::uint32_t, 4> m{};
    for (int i = 0; i < std::max(wanted, inHeader); ++i) {
      if (i < inHeader) {
        m[static_cast<std::size_t>(i)] = u32(b, info + 40 + 4 * static_cast<std::size_t>(i));
      } else {
        if (b.size() - afterHeader < 4) truncatedHeader();
        m[static_cast<std::size_t>(i)] = u32(b, afterHeader);
        afterHeader += 4;
      }
    }
    h.masks = {m[0], m[1], m[2], m[3]};
  } else if (bpp == 16) {
    // The default 16-bit layout is five bits per channel, with the top bit unused.
    h.masks = {0x7C00, 0x03E0, 0x001F, 0};
  } else if (bpp == 32) {
    h.masks = {0xFF0000, 0xFF00, 0xFF, 0};
  }
  if (bpp >= 16) checkMasks(h.masks, bpp);

  // Also keeps the subtraction for room below from wrapping around.
  if (h.dataOffset < afterHeader) {
    impossible("données de pixels à l'octet " + std::to_string(h.dataOffset) +
               ", dans l'en-tête");
  }
  if (bpp <= 8) {
    const std::size_t entry = core ? 3 : 4;
    const std::size_t room = std::min(h.dataOffset, b.size()) - afterHeader;
    // A palette larger than the rest of the file is refused, while one that merely runs into the
    // pixels is shortened below. The product is 64-bit so that a huge count cannot wrap past the
    // test.
    if (colorsUsed != 0 && std::uint64_t{colorsUsed} * entry > b.size() - afterHeader) {
      impossible("palette de " + std::to_string(colorsUsed) + " couleurs plus grande que le fichier");
    }
    // The palette is as long as the header says (or the full 2^bpp), never more than the room
    // before the pixels: indices past it are refused.
    std::size_t count = std::size_t{1} << bpp;
    // At 4 bits per pixel, 20 declared colours become 16 and 10 stay 10; with only 24 bytes of
    // room at 4 bytes each, 6 remain.
    if (colorsUsed != 0) count = std::min<std::size_t>(count, colorsUsed);
    count = std::min(count, room / entry);
    h.palette.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = afterHeader + i * entry;
      h.palette[i] = kOpaque | (std::uint32_t{b[at + 2]} << 16) | (std::uint32_t{b[at + 1]} << 8) |
                     b[at];
    }
  }
  return h;
}

// File palette index to picture palette index, interned on first use so that the picture's
// palette holds only colours that occur. Target is the PictureBuilder, or a BandBuilder.
template <typename Target>
class PaletteMap {
 public:
  PaletteMap(const std::vector<std::uint32_t>& palette, Target& builder)
      : palette_(palette), builder_(builder) {
    // Entries are 16-bit because 0 to 255 are all valid results, which leaves -1 to mark an index
    // not seen yet.
    lut_.fill(-1);
  }
  // The index must be below 256, which holds as callers pass at most 8 bits.
  std::uint8_t operator()(unsigned index) {
    const std::int16_t v = lut_[index];
    if (v >= 0) return static_cast<std::uint8_t>(v);
    return resolve(index);
  }

 private:
  // Runs once per index that succeeds. A bad index throws before it is stored, so the fast path
  // needs no range check.
  std::uint8_t resolve(unsigned index) {
    if (index >= palette_.size()) {
      fail("index de palette " + std::to_string(index) + " hors de la palette (" +
           std::to_string(palette_.size()) + " couleurs)");
    }
    const std::uint8_t v = builder_.intern(palette_[index]);
    lut_[index] = v;
    return v;
  }

  const std::vector<std::uint32_t>& palette_;
  Target& builder_;
  std::array<std::int16_t, 256> lut_{};
};

constexpr std::uint8_t kFolded = Picture::kPaletteSize - 1;

// Picture rows first .. end-1 (0 is the top).
struct RowRange {
  int first;
  int end;
};

// Calls fn(source row, picture row) for every row of the range. Once the palette has overflowed,
// the exact colour of each pixel given the folded entry goes beside it: colourAt(source row, x).
template <typename Target, typename RowFn, typename ColourAt>
void forEachRow(const Header& h, Bytes b, std::size_t stride, Target& builder, RowRange rows,
                RowFn fn, ColourAt colourAt) {
  const auto height = static_cast<std::size_t>(h.height);
  const int width = builder.width();
  for (int y = rows.first; y < rows.end; ++y) {
    // For a bottom-up file of 3 rows, picture row 0 is file row 2.
    const std::size_t fileRow =
        h.topDown ? static_cast<std::size_t>(y) : height - 1 - static_cast<std::size_t>(y);
    const std::uint8_t* src = b.data() + h.dataOffset + fileRow * stride;
    std::uint8_t* out = builder.row(y);
    fn(src, out);
    // Asked after fn, because this very row may be the one that overflows the palette.
    if (std::uint32_t* exact = builder.exactRow(y)) {
      for (int x = 0; x < width; ++x)
        if (out[x] == kFolded) exact[x] = colourAt(src, x);
    }
  }
}

template <typename Target>
void decodePaletted(const Header& h, Bytes b, std::size_t stride, Target& builder, RowRange rows) {
  PaletteMap map(h.palette, builder);
  const int width = builder.width();
  const unsigned bpp = h.bpp;
  const unsigned perByte = 8 / bpp;
  const unsigned mask = (1u << bpp) - 1;
  // Indices were checked against the palette when they were mapped.
  const auto colourAt = [&](const std::uint8_t* src, int x) {
    const auto at = static_cast<unsigned>(x);
    // The leftmost pixel sits in the highest bits. At 2 bits per pixel, x = 5 is in byte 1 with a
    // shift of 8 - 2 - 2 = 4.
    const unsigned shift = 8 - bpp - (at % perByte) * bpp;
    return h.palette[(src[at / perByte] >> shift) & mask];
  };
  if (bpp == 8) {
    forEachRow(
        h, b, stride, builder, rows,
        [&](const std::uint8_t* src, std::uint8_t* out) {
          for (int x = 0; x < width; ++x) out[x] = map(src[x]);
        },
        colourAt);
    return;
  }
  forEachRow(h, b, stride, builder, rows, [&](const std::uint8_t* src, std::uint8_t* out) {
    int x = 0;
    while (x < width) {
      unsigned byte = *src++;
      // Stopping at width leaves the spare bits of the last byte unmapped, so a bad index in the
      // padding is not refused.
      for (unsigned k = 0; k < perByte && x < width; ++k, ++x) {
        out[x] = map((byte >> (8 - bpp)) & mask);
        byte = (byte << bpp) & 0xFF;
      }
    }
  }, colourAt);
}

// Blue comes first in the file, so the result reads 0x00RRGGBB.
std::uint32_t load24(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16);
}

std::uint32_t load32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Raw pixel value to palette index for the true-colour decoders: a direct-mapped cache in front
// of the builder, so that a pixel costs one probe that almost always hits, whatever the run
// lengths. Every slot starts as the first pixel seen, so no key value needs to be reserved.
template <typename Target, typename ColourOf>
class ColourCache {
 public:
  ColourCache(Target& builder, ColourOf colourOf) : builder_(builder), colourOf_(colourOf) {}
  std::uint8_t operator()(std::uint32_t raw) {
    // A multiplicative hash: the product wraps to 32 bits and its top kBits choose one of 1024
    // slots. Colours that share a slot replace each other, which costs another intern but cannot
    // give a wrong index, since the full key is compared.
    const std::size_t slot = (raw * 0x9E3779B1u) >> (32 - kBits);
    // Before the first pixel the keys are all zero, so without primed_ a raw value of 0 would hit
    // a slot that was never filled.
    if (keys_[slot] == raw && primed_) return indices_[slot];
    const std::uint8_t index = builder_.intern(colourOf_(raw));
    if (!primed_) {
      keys_.fill(raw);
      indices_.fill(index);
      primed_ = true;
    }
    keys_[slot] = raw;
    indices_[slot] = index;
    return index;
  }

 private:
  static constexpr unsigned kBits = 10;
  Target& builder_;
  ColourOf colourOf_;
  bool primed_ = false;
  std::array<std::uint32_t, std::size_t{1} << kBits> keys_{};
  std::array<std::uint8_t, std::size_t{1} << kBits> indices_{};
};

template <typename Target>
void decode24(const Header& h, Bytes b, std::size_t stride, Target& builder, RowRange rows) {
  const int width = builder.width();
  ColourCache cache(builder, [](std::uint32_t rgb) { return kOpaque | rgb; });
  forEachRow(h, b, stride, builder, rows, [&](const std::uint8_t* src, std::uint8_t* out) {
    // Four-byte loads but for the last pixel, which may end the file.
    int x = 0;
    // The fourth byte loaded belongs to the next pixel and is masked off.
    for (; x + 1 < width; ++x, src += 3) out[x] = cache(load32(src) & 0xFFFFFFu);
    if (x < width) out[x] = cache(load24(src));
  }, [](const std::uint8_t* src, int x) { return kOpaque | load24(src + 3 * x); });
}

template <typename Target>
void decode32(const Header& h, Bytes b, std::size_t stride, Target& builder, RowRange rows) {
  const int width = builder.width();
  const Masks& m = h.masks;
  const bool standard = m.red == 0xFF0000 && m.green == 0xFF00 && m.blue == 0xFF &&
                        (m.alpha == 0 || m.alpha == 0xFF000000u);
  // In the usual layout the pixel is the colour itself once the unused byte is made opaque.
  const std::uint32_t forced = standard && m.alpha == 0 ? kOpaque : 0;
  const PixelFormat format(m);
  // Shared by the cache and the exact-colour pass, so both give a pixel the same colour.
  const auto colourOf = [&](std::uint32_t raw) {
    return standard ? (raw | forced) : format.argb(raw);
  };
  ColourCache cache(builder, colourOf);
  forEachRow(
      h, b, stride, builder, rows,
      [&](const std::uint8_t* src, std::uint8_t* out) {
        for (int x = 0; x < width; ++x, src += 4) out[x] = cache(load32(src));
      },
      [&](const std::uint8_t* src, int x) { return colourOf(load32(src + 4 * x)); });
}

template <typename Target>
void decode16(const Header& h, Bytes b, std::size_t stride, Target& builder, RowRange rows) {
  const int width = builder.width();
  const PixelFormat format(h.masks);
  // One slot for each 16-bit value, so a value is converted once per call. The table cannot be
  // shared between bands, as its indices belong to one target.
  std::vector<std::int16_t> lut(0x10000, -1);
  const auto rawAt = [](const std::uint8_t* src, int x) {
    const auto at = 2 * static_cast<std::size_t>(x);
    return static_cast<unsigned>(src[at] | (unsigned{src[at + 1]} << 8));
  };
  forEachRow(
      h, b, stride, builder, rows,
      [&](const std::uint8_t* src, std::uint8_t* out) {
        for (int x = 0; x < width; ++x) {
          const unsigned raw = rawAt(src, x);
          std::int16_t v = lut[raw];
          if (v < 0) {
            v = builder.intern(format.argb(raw));
            lut[raw] = v;
          }
          out[x] = static_cast<std::uint8_t>(v);
        }
      },
      [&](const std::uint8_t* src, int x) { return format.argb(rawAt(src, x)); });
}

// Pixel data that does not fit: a file shorter than its header says was cut; one that is as long
// as it says declares what it cannot hold.
[[noreturn]] void missingPixels(const Header& h, Bytes b, const std::string& impossibility) {
  if (b.size() < h.fileSize) truncatedPixels();
  fail(impossibility);
}

// Must come before any b.size() - h.dataOffset, which would wrap around if the offset were past
// the end.
void checkDataOffset(const Header& h, Bytes b) {
  if (h.dataOffset > b.size()) {
    missingPixels(h, b, "en-tête impossible : données de pixels à l'octet " +
                            std::to_string(h.dataOffset) + ", après la fin du fichier");
  }
}

void decodeUncompressed(const Header& h, Bytes b, PictureBuilder& builder,
                        const BandOptions& options) {
  const auto w = static_cast<std::uint64_t>(h.width);
  const auto height = static_cast<std::uint64_t>(h.height);
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, so 12 bytes. Two such rows need
  // 12 + 9 = 21 bytes at least.
  const std::uint64_t stride = (w * h.bpp + 31) / 32 * 4;
  // The last row may lack its padding.
  const std::uint64_t needed = stride * (height - 1) + (w * h.bpp + 7) / 8;
  checkDataOffset(h, b);
  if (needed > b.size() - h.dataOffset) {
    missingPixels(h, b, "dimensions impossibles : " + std::to_string(h.width) + " × " +
                            std::to_string(h.height) +
                            " pixels ne tiennent pas dans un fichier de " +
                            std::to_string(b.size()) + " octets");
  }
  const auto s = static_cast<std::size_t>(stride);
  // Generic over the target, so the same decoders fill the whole picture or one band. They do not
  // check bounds, which is why the size test above must precede them.
  const auto decodeRows = [&](auto& target, RowRange rows) {
    switch (h.bpp) {
      case 16: decode16(h, b, s, target, rows); break;
      case 24: decode24(h, b, s, target, rows); break;
      case 32: decode32(h, b, s, target, rows); break;
      default: decodePaletted(h, b, s, target, rows); break;
    }
  };
  const auto decodeBand = [&](BandBuilder& band) { decodeRows(band, {band.first(), band.end()}); };
  // When decodeInBands returns false, all rows are decoded here, straight into the builder.
  if (!decodeInBands(builder, options, decodeBand)) decodeRows(builder, {0, builder.height()});
}

// RLE rows go bottom-up; pixels the stream skips (delta, early end of line or of bitmap) stay
// entry 0. Every write must land inside its row and the image.
void decodeRle(const Header& h, Bytes b, PictureBuilder& builder) {
  checkDataOffset(h, b);
  PaletteMap map(h.palette, builder);
  const bool four = h.compression == kRle4;
  const std::int64_t width = h.width;
  const std::int64_t height = h.height;
  std::size_t pos = h.dataOffset;
  const std::size_t end = b.size();
  std::int64_t x = 0;
  std::int64_t y = 0;  // file row, 0 = bottom
  // Gives the place to write count pixels at the current position, or throws. y may equal height
  // after the last end of line; that is an error only if pixels follow.
  auto outRow = [&](std::int64_t count) {
    if (y >= height) imageOverrun();
    if (count > width - x) rowOverrun();
    return builder.row(static_cast<int>(height - 1 - y)) + x;
  };
  // After outRow(n) and the run's indices: once the palette has overflowed, the exact colours of
  // the run's folded pixels go beside them (their indices were checked by map()).
  auto keepExact = [&](unsigned n, auto colourOf) {
    std::uint32_t* exact = builder.exactRow(static_cast<int>(height - 1 - y));
    if (exact == nullptr) return;
    const std::uint8_t* out = builder.row(static_cast<int>(height - 1 - y)) + x;
    for (unsigned i = 0; i < n; ++i)
      if (out[i] == kFolded) exact[x + i] = colourOf(i);
  };
  // The loop ends only at an end-of-bitmap code or by throwing, so a stream that stops without one
  // counts as truncated. pos never passes end, which keeps end - pos from wrapping.
  for (;;) {
    if (end - pos < 2) truncatedPixels();
    const unsigned n = b[pos];
    const unsigned value = b[pos + 1];
    pos += 2;
    if (n > 0) {
      std::uint8_t* out = outRow(n);
      if (four) {
        // The two nibbles alternate, high first: a count of 5 with value 0x12 gives 1 2 1 2 1.
        const std::uint8_t hi = map(value >> 4);
        const std::uint8_t lo = map(value & 0xF);
        for (unsigned i = 0; i < n; ++i) out[i] = (i & 1) != 0 ? lo : hi;
        keepExact(n, [&](unsigned i) { return h.palette[(i & 1) != 0 ? value & 0xF : value >> 4]; });
      } else {
        std::fill(out, out + n, map(value));
        keepExact(n, [&](unsigned) { return h.palette[value]; });
      }
      x += n;
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      if (++y > height) imageOverrun();
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta
      // A delta moves right and up only, as both bytes are unsigned. Landing exactly on width or
      // height is allowed, since nothing is written yet.
      if (end - pos < 2) truncatedPixels();
      x += b[pos];
      y += b[pos + 1];
      pos += 2;
      if (x > width || y > height) imageOverrun();
    } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
      // Five 4-bit pixels take 3 bytes, then one of padding.
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      if (end - pos < bytes) truncatedPixels();
      std::uint8_t* out = outRow(value);
      const auto indexAt = [&](unsigned i) {
        const unsigned byte = b[pos + (four ? i / 2 : i)];
        return four ? ((i & 1) != 0 ? byte & 0xF : byte >> 4) : byte;
      };
      for (unsigned i = 0; i < value; ++i) out[i] = map(indexAt(i));
      keepExact(value, [&](unsigned i) { return h.palette[indexAt(i)]; });
      x += value;
      // Advanced last because indexAt reads relative to pos. The padding may be missing at the end
      // of the file, and the minimum then leaves pos at end.
      pos += std::min(bytes + (bytes & 1), end - pos);
    }
  }
}

}  // namespace

// Tests just the two signature bytes; a match does not mean that readHeader will accept the rest.
bool looksLikeBmp(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && (bytes[1] == 'M' || bytes[1] == 'A');
}

Picture decodeBmp(std::span<const std::uint8_t> bytes, const BandOptions& options) {
  const Header h = readHeader(bytes);
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  // Uncompressed rows write every pixel; RLE may skip some, which stay "no colour".
  PictureBuilder builder(static_cast<int>(h.width), static_cast<int>(h.height),
                         rle ? PictureBuilder::Start::NoColour : PictureBuilder::Start::Unset);
  if (rle) {
    decodeRle(h, bytes, builder);
  } else {
    decodeUncompressed(h, bytes, builder, options);
  }
  // finish is called on an rvalue, so the builder is not to be used after this.
  return std::move(builder).finish();
}

}  // namespace ky
