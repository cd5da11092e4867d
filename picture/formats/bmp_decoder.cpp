#include "picture/formats/bmp_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/byte_order.h"
#include "picture/formats/banded_decoding.h"
#include "picture/formats/bmp_header.h"
#include "picture/model/picture_builder.h"
#include "platform/memory_pages.h"

namespace ky {
namespace {

using namespace bmp;

[[noreturn]] void truncatedPixels() {
  fail("données de pixels tronquées");
}
[[noreturn]] void rowOverrun() {
  fail("flux RLE qui déborde de la ligne");
}
[[noreturn]] void imageOverrun() {
  fail("flux RLE qui déborde de l'image");
}

// One colour channel of a 16- or 32-bit pixel, scaled exactly to 0..255 (a full 5-bit channel
// is 255, not 248).
struct Channel {
  std::uint32_t mask = 0;
  unsigned shift = 0;
  std::uint64_t max = 0;

  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (m != 0) {
      shift = static_cast<unsigned>(std::countr_zero(m));
      max = m >> shift;
    }
  }
  std::uint32_t scale(std::uint32_t pixel) const {
    if (mask == 0) return 0;
    const std::uint64_t v = (pixel & mask) >> shift;
    return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
  }
};

class PixelFormat {
 public:
  explicit PixelFormat(const Masks& m) : r_(m.red), g_(m.green), b_(m.blue), a_(m.alpha) {}
  std::uint32_t argb(std::uint32_t pixel) const {
    const std::uint32_t alpha = a_.mask != 0 ? a_.scale(pixel) : 0xFF;
    return (alpha << 24) | (r_.scale(pixel) << 16) | (g_.scale(pixel) << 8) | b_.scale(pixel);
  }

 private:
  Channel r_, g_, b_, a_;
};

// File palette index to picture palette index, interned on first use so that the picture's
// palette holds only colours that occur. Target is the PictureBuilder, or a BandBuilder.
template <typename Target>
class PaletteMap {
 public:
  PaletteMap(const std::vector<std::uint32_t>& palette, Target& builder)
      : palette_(palette), builder_(builder) {
    lut_.fill(-1);
  }
  std::uint8_t operator()(unsigned index) {
    const std::int16_t v = lut_[index];
    if (v >= 0) return static_cast<std::uint8_t>(v);
    return resolve(index);
  }
  // For a pixel past the kept columns: refused as a kept one would be, but not interned.
  void check(unsigned index) const {
    if (index >= palette_.size()) {
      fail(paletteIndexOutside(index, palette_.size()));
    }
  }
  // Whether some index of the file's depth lies past the palette.
  bool short_(unsigned bpp) const { return palette_.size() < (std::size_t{1} << bpp); }

 private:
  std::uint8_t resolve(unsigned index) {
    check(index);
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

// Where a range's rows lie in the file: row `first + r` of the picture at at(r), stepping back
// through the file when it is stored bottom-up.
class SourceRows {
 public:
  SourceRows(const Header& h, Bytes b, std::size_t stride, RowRange rows)
      : data_(b.data() + h.dataOffset), stride_(stride) {
    const auto first = static_cast<std::size_t>(rows.first);
    first_ = h.topDown ? first : static_cast<std::size_t>(h.height) - 1 - first;
    down_ = h.topDown;
  }
  const std::uint8_t* at(int r) const {
    const auto n = static_cast<std::size_t>(r);
    return data_ + (down_ ? first_ + n : first_ - n) * stride_;
  }

 private:
  const std::uint8_t* data_;
  std::size_t stride_;
  std::size_t first_ = 0;
  bool down_ = true;
};

// Calls fn with the row width as a compile-time constant where it is a sprite's (16 or 32), so
// that the row loops unroll; 0 for any other width. Always inlined: out of line (as the compiler
// chose once the true-colour loops grew), an 8-bit grid's rows took 1.7x their time.
template <typename Fn>
[[gnu::always_inline]] inline void withRowWidth(int width, Fn fn) {
  switch (width) {
    case 16:
      fn(std::integral_constant<int, 16>{});
      break;
    case 32:
      fn(std::integral_constant<int, 32>{});
      break;
    default:
      fn(std::integral_constant<int, 0>{});
      break;
  }
}

// Calls fn(source row, picture row) for every row of the range. Once the palette has overflowed,
// the exact colour of each pixel given the folded entry goes beside it: colourAt(source row, x).
template <typename Target, typename RowFn, typename ColourAt>
void forEachRow(const Header& h, Bytes b, std::size_t stride, Target& builder, RowRange rows,
                RowFn fn, ColourAt colourAt) {
  if (rows.first >= rows.end) return;
  const int width = builder.keptWidth();
  const SourceRows source(h, b, stride, rows);
  for (int y = rows.first; y < rows.end; ++y) {
    const std::uint8_t* src = source.at(y - rows.first);
    std::uint8_t* out = builder.row(y);
    fn(src, out);
    if (std::uint32_t* exact = builder.exactRow(y)) {
      for (int x = 0; x < width; ++x)
        if (out[x] == kFolded) exact[x] = colourAt(src, x);
    }
  }
}

// Eight entries gathered in a word, the first in its low byte, stored in their order.
inline void putEntries(std::uint8_t* out, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &word, sizeof word);
  } else {
    for (unsigned k = 0; k < 8; ++k) out[k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
}

// Whether some byte of the word is kFolded.
inline bool holdsFolded(std::uint64_t word) {
  constexpr std::uint64_t kLow = 0x0101010101010101u;
  return ((~word - kLow) & word & (kLow << 7)) != 0;
}

// 8-bit rows: a table in front of the PaletteMap gives each index met so far its entry, so that
// a row is translated eight pixels a word without a branch; an index not met yet reads as the
// folded entry. A row holding a folded entry goes again through the map, which interns a new
// index in order, refuses one past the palette, and writes exact colours beside folded pixels.
//
// A picture decoded in one pass also gets a table of index pairs, two pixels a load. It holds
// the entries' complement, so that its pairs not met are zero: pages never written, which a
// fresh mapping leaves unmapped. Bands do without: they would each map and unmap one while the
// others fault in the picture, and hold one per thread.
class IndexTable {
 public:
  explicit IndexTable(bool pairs) : complements_(pairs ? zeroedPairs() : nullptr) {
    entries_.fill(kFolded);
  }
  bool hasPairs() const { return complements_ != nullptr; }
  // One index's entry.
  std::uint8_t operator[](unsigned index) const { return entries_[index]; }
  // Complements of the entries of indices a | b << 8 (a the left pixel's, in the low byte).
  std::uint16_t pair(unsigned pair) const { return complements_.get()[pair]; }
  void set(unsigned index, std::uint8_t entry) {
    if (entries_[index] == entry) return;
    entries_[index] = entry;
    if (!hasPairs()) return;
    met_[metCount_++] = static_cast<std::uint8_t>(index);
    for (int i = 0; i < metCount_; ++i) {
      const unsigned other = met_[static_cast<std::size_t>(i)];
      complements_.get()[index | other << 8] = complementOf(entry, entries_[other]);
      complements_.get()[other | index << 8] = complementOf(entries_[other], entry);
    }
  }

 private:
  static constexpr std::size_t kPairs = std::size_t{1} << 16;
  static constexpr std::size_t kBytes = kPairs * sizeof(std::uint16_t);
  struct Release {
    void operator()(std::uint16_t* p) const { platform::releasePages(p, kBytes); }
  };
  static std::uint16_t* zeroedPairs() {
    void* p = platform::allocatePages(kBytes);
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<std::uint16_t*>(p);
  }
  static std::uint16_t complementOf(std::uint8_t left, std::uint8_t right) {
    return static_cast<std::uint16_t>(~(left | unsigned{right} << 8));
  }

  std::unique_ptr<std::uint16_t, Release> complements_;
  std::array<std::uint8_t, 256> entries_{};
  std::array<std::uint8_t, 256> met_{};  // indices whose entry is not kFolded
  int metCount_ = 0;
};

// Eight indices from src to their entries; whether one of them is kFolded.
inline bool translate8(const IndexTable& table, bool pairs, const std::uint8_t* src,
                       std::uint8_t* out) {
  std::uint64_t word = 0;
  if (pairs) {
    std::uint64_t complement = 0;
    for (int k = 0; k < 8; k += 2)
      complement |= std::uint64_t{table.pair(le16(src + k))} << (8 * k);
    word = ~complement;
  } else {
    const std::uint64_t indices = le64(src);
    for (unsigned k = 0; k < 64; k += 8) word |= std::uint64_t{table[(indices >> k) & 0xFF]} << k;
  }
  putEntries(out, word);
  return holdsFolded(word);
}

template <typename Target>
void decodeIndexed8(const Header& h, Bytes b, std::size_t stride, Target& builder, RowRange rows,
                    PaletteMap<Target>& map, bool checkRest) {
  if (rows.first >= rows.end) return;
  const int width = builder.keptWidth();
  IndexTable table(std::is_same_v<Target, PictureBuilder> && width >= 16);
  const SourceRows source(h, b, stride, rows);
  std::uint8_t* const first = builder.row(rows.first);
  const auto mapRow = [&](const std::uint8_t* src, std::uint8_t* row, int y) {
    for (int x = 0; x < width; ++x) {
      row[x] = map(src[x]);
      table.set(src[x], row[x]);
    }
    if (std::uint32_t* exact = builder.exactRow(y)) {
      for (int x = 0; x < width; ++x)
        if (row[x] == kFolded) exact[x] = h.palette[src[x]];
    }
  };
  const auto keptWidth = static_cast<std::size_t>(width);
  const auto rowLoop = [&](auto constant, auto paired) {
    constexpr int kWidth = decltype(constant)::value;
    // Locals, not the captures: a store into the picture could alias those.
    std::uint8_t* out = first;
    const SourceRows at = source;
    const int firstRow = rows.first;
    const int end = rows.end;
    for (int y = firstRow; y < end; ++y, out += keptWidth) {
      const std::uint8_t* src = at.at(y - firstRow);
      bool folded = false;
      if constexpr (kWidth != 0) {
        for (int x = 0; x < kWidth; x += 8) folded |= translate8(table, paired, src + x, out + x);
      } else {
        // A grid's wide rows: eight at a time too, the last few one by one; the next row asked
        // for as this one is read (see decodeTrueColour()).
        const std::uint8_t* next = y + 1 < end ? at.at(y + 1 - firstRow) : src;
        int x = 0;
        for (; x + 8 <= width; x += 8) {
          if (x % 64 == 0) __builtin_prefetch(next + x);
          folded |= translate8(table, paired, src + x, out + x);
        }
        for (; x < width; ++x) {
          out[x] = table[src[x]];
          folded |= out[x] == kFolded;
        }
      }
      if (folded) mapRow(src, out, y);
      if (checkRest) {
        for (int x = width; x < builder.width(); ++x) map.check(src[x]);
      }
    }
  };
  withRowWidth(width, [&](auto constant) {
    if (table.hasPairs()) {
      rowLoop(constant, std::true_type{});
    } else {
      rowLoop(constant, std::false_type{});
    }
  });
}

template <typename Target>
void decodePaletted(const Header& h, Bytes b, std::size_t stride, Target& builder, RowRange rows) {
  PaletteMap map(h.palette, builder);
  const int width = builder.keptWidth();
  const unsigned bpp = h.bpp;
  // The columns not kept are still the file's: an index there past the palette refuses it too.
  const bool checkRest = map.short_(bpp) && builder.width() > width;
  if (bpp == 8) {
    decodeIndexed8(h, b, stride, builder, rows, map, checkRest);
    return;
  }
  const unsigned perByte = 8 / bpp;
  const unsigned mask = (1u << bpp) - 1;
  const auto indexAt = [&](const std::uint8_t* src, int x) {
    const auto at = static_cast<unsigned>(x);
    const unsigned shift = 8 - bpp - (at % perByte) * bpp;
    return (src[at / perByte] >> shift) & mask;
  };
  forEachRow(
      h, b, stride, builder, rows,
      [&](const std::uint8_t* src, std::uint8_t* out) {
        for (int x = 0; x < width; ++x) out[x] = map(indexAt(src, x));
        if (checkRest) {
          for (int x = width; x < builder.width(); ++x) map.check(indexAt(src, x));
        }
      },
      // Indices were checked against the palette when they were mapped.
      [&](const std::uint8_t* src, int x) { return h.palette[indexAt(src, x)]; });
}

// Raw pixel value to palette index for the true-colour decoders: a direct-mapped cache in front
// of the builder, so that a pixel costs one probe that almost always hits, whatever the run
// lengths. A slot holds the raw value in its low half and the entry above it, one load; every
// slot starts as the first pixel, so no raw value needs to be reserved.
template <typename Target, typename ColourOf>
class ColourCache {
 public:
  ColourCache(Target& builder, ColourOf colourOf, std::uint32_t first)
      : builder_(builder), colourOf_(colourOf) {
    slots_.fill(slotFor(first));
  }
  std::uint8_t operator()(std::uint32_t raw) {
    const std::size_t at = (raw * 0x9E3779B1u) >> (32 - kBits);
    std::uint64_t slot = slots_[at];
    if (static_cast<std::uint32_t>(slot) != raw) slot = miss(at, raw);
    return static_cast<std::uint8_t>(slot >> 32);
  }

 private:
  static constexpr unsigned kBits = 10;
  std::uint64_t slotFor(std::uint32_t raw) {
    return std::uint64_t{builder_.intern(colourOf_(raw))} << 32 | raw;
  }
  // Out of line, so that the row loops stay small enough to unroll and keep their registers.
  [[gnu::noinline]] std::uint64_t miss(std::size_t at, std::uint32_t raw) {
    return slots_[at] = slotFor(raw);
  }

  Target& builder_;
  ColourOf colourOf_;
  std::array<std::uint64_t, std::size_t{1} << kBits> slots_{};
};

// Two pixels at a time for rows of a sprite's width: a pair's raw bytes are the key and its two
// entries the value, so that one probe serves two pixels. Sprite sheets have few colours, hence
// few pairs; a miss interns the left pixel, then the right one, as a pass pixel by pixel would.
template <typename Target, typename ColourOf, unsigned kBytes>
class PairCache {
 public:
  static constexpr unsigned kPixelBits = 8 * kBytes;
  static constexpr std::uint64_t kPixel = (std::uint64_t{1} << kPixelBits) - 1;

  PairCache(Target& builder, ColourOf colourOf, std::uint64_t first)
      : builder_(builder), colourOf_(colourOf) {
    keys_.fill(first);
    entries_.fill(entriesOf(first));
  }
  // The two entries, the left pixel's in the low byte.
  std::uint16_t operator()(std::uint64_t pair) {
    const std::size_t at = (pair * 0x9E3779B97F4A7C15u) >> (64 - kBits);
    if (keys_[at] != pair) return miss(at, pair);
    return entries_[at];
  }
  // Whether the pairs miss too often to pay after `probes` of them: a picture of many colours
  // is better read pixel by pixel.
  bool unsettled(std::size_t probes) const { return 8 * misses_ > probes + 4096; }

 private:
  static constexpr unsigned kBits = 10;
  std::uint16_t entriesOf(std::uint64_t pair) {
    const unsigned left = builder_.intern(colourOf_(static_cast<std::uint32_t>(pair & kPixel)));
    const unsigned right =
        builder_.intern(colourOf_(static_cast<std::uint32_t>(pair >> kPixelBits)));
    return static_cast<std::uint16_t>(left | right << 8);
  }
  [[gnu::noinline]] std::uint16_t miss(std::size_t at, std::uint64_t pair) {
    ++misses_;
    keys_[at] = pair;
    return entries_[at] = entriesOf(pair);
  }

  Target& builder_;
  ColourOf colourOf_;
  std::array<std::uint64_t, std::size_t{1} << kBits> keys_{};
  std::array<std::uint16_t, std::size_t{1} << kBits> entries_{};
  std::size_t misses_ = 0;
};

// The true-colour rows, kBytes a pixel: raw(src, x, w) reads pixel x of a row whose kept part is
// w pixels long, pairAt(src, x, w) pixels x and x + 1 (x even). Rows of a sprite's width, and
// any other rows of a multiple of 8 pixels (a grid's), go through the pair cache a whole range at
// a time, their entries gathered eight to a word; other widths pixel by pixel; once the palette
// overflows, the rest goes row by row with exact colours.
template <unsigned kBytes, typename Target, typename Raw, typename PairAt, typename ColourOf>
void decodeTrueColour(const Header& h, Bytes b, std::size_t stride, Target& builder, RowRange rows,
                      Raw raw, PairAt pairAt, ColourOf colourOf) {
  const int width = builder.keptWidth();
  if (rows.first >= rows.end || width == 0) return;
  const SourceRows source(h, b, stride, rows);
  ColourCache cache(builder, colourOf, raw(source.at(0), 0, width));
  const auto keptWidth = static_cast<std::size_t>(width);
  std::uint8_t* out = builder.row(rows.first);
  int y = rows.first;
  withRowWidth(width, [&](auto constant) {
    constexpr int kWidth = decltype(constant)::value;
    // Locals, not the captures: a store into the picture could alias those.
    std::uint8_t* o = out;
    int r = y;
    const SourceRows at = source;
    const int firstRow = rows.first;
    const int end = rows.end;
    // A compile-time constant for a sprite's width, so that its rows unroll.
    const int w = kWidth != 0 ? kWidth : width;
    if (kWidth != 0 || w % 8 == 0) {
      PairCache<Target, ColourOf, kBytes> pairs(builder, colourOf, pairAt(at.at(0), 0, w));
      for (; r < end; ++r, o += keptWidth) {
        const std::uint8_t* src = at.at(r - firstRow);
        // A wide row's next one lies a row before or after it in the file, which the hardware
        // does not fetch ahead across pages: asked for as this one is read.
        const std::uint8_t* next = kWidth == 0 && r + 1 < end ? at.at(r + 1 - firstRow) : src;
        // Eight pixels, the row's end at `bound`: INT_MAX short of the last eight of a row of any
        // width, so that their loads need no bound check.
        const auto eight = [&pairs, &pairAt, src, o](int x, int bound) {
          std::uint64_t word = 0;
          for (int k = 0; k < 8; k += 2)
            word |= std::uint64_t{pairs(pairAt(src, x + k, bound))} << (8 * k);
          putEntries(o + x, word);
        };
        if constexpr (kWidth != 0) {
          for (int x = 0; x < kWidth; x += 8) eight(x, kWidth);
        } else {
          int x = 0;
          for (; x + 8 < w; x += 8) {
            __builtin_prefetch(next + kBytes * static_cast<unsigned>(x));
            eight(x, INT_MAX);
          }
          __builtin_prefetch(next + kBytes * static_cast<unsigned>(x));
          eight(x, w);
        }
        if (builder.colours().overflowed()) break;
        if (pairs.unsettled(static_cast<std::size_t>(r - firstRow + 1) *
                            static_cast<std::size_t>(w / 2))) {
          ++r;
          o += keptWidth;
          break;
        }
      }
    }
    if (r < end && !builder.colours().overflowed()) {
      for (; r < end; ++r, o += keptWidth) {
        const std::uint8_t* src = at.at(r - firstRow);
        for (int x = 0; x < w; ++x) o[x] = cache(raw(src, x, w));
        if (builder.colours().overflowed()) break;
      }
    }
    out = o;
    y = r;
  });
  if (y == rows.end) return;
  // This row was written; only its exact colours are missing.
  const auto exactOf = [&](const std::uint8_t* src, int x) { return colourOf(raw(src, x, width)); };
  if (std::uint32_t* exact = builder.exactRow(y)) {
    const std::uint8_t* src = source.at(y - rows.first);
    for (int x = 0; x < width; ++x)
      if (out[x] == kFolded) exact[x] = exactOf(src, x);
  }
  forEachRow(
      h, b, stride, builder, {y + 1, rows.end},
      [&](const std::uint8_t* src, std::uint8_t* row) {
        for (int x = 0; x < width; ++x) row[x] = cache(raw(src, x, width));
      },
      exactOf);
}

template <typename Target>
void decode24(const Header& h, Bytes b, std::size_t stride, Target& builder, RowRange rows) {
  // Loads of four and eight bytes; the row's last ones end with it, since it may end the file.
  decodeTrueColour<3>(
      h, b, stride, builder, rows,
      [](const std::uint8_t* src, int x, int w) -> std::uint32_t {
        const auto at = static_cast<std::size_t>(3 * x);
        if (x + 1 < w) return le32(src + at) & 0xFFFFFFu;
        if (x > 0) return le32(src + at - 1) >> 8;
        return le24(src + at);
      },
      // w is a multiple of 8 here.
      [](const std::uint8_t* src, int x, int w) -> std::uint64_t {
        const auto at = static_cast<std::size_t>(3 * x);
        if (x + 2 < w) return le64(src + at) & 0xFFFFFFFFFFFFu;
        return le64(src + at - 2) >> 16;
      },
      [](std::uint32_t rgb) { return kOpaque | rgb; });
}

template <typename Target>
void decode32(const Header& h, Bytes b, std::size_t stride, Target& builder, RowRange rows) {
  const Masks& m = h.masks;
  const bool standard = m.red == 0xFF0000 && m.green == 0xFF00 && m.blue == 0xFF &&
                        (m.alpha == 0 || m.alpha == 0xFF000000u);
  // In the usual layout the pixel is the colour itself once the unused byte is made opaque.
  const std::uint32_t forced = standard && m.alpha == 0 ? kOpaque : 0;
  const PixelFormat format(m);
  const auto raw = [](const std::uint8_t* src, int x, int) {
    return le32(src + 4 * static_cast<std::size_t>(x));
  };
  const auto pairAt = [](const std::uint8_t* src, int x, int) {
    return le64(src + 4 * static_cast<std::size_t>(x));
  };
  if (standard) {
    decodeTrueColour<4>(h, b, stride, builder, rows, raw, pairAt,
                        [forced](std::uint32_t pixel) { return pixel | forced; });
    return;
  }
  decodeTrueColour<4>(h, b, stride, builder, rows, raw, pairAt,
                      [&format](std::uint32_t pixel) { return format.argb(pixel); });
}

template <typename Target>
void decode16(const Header& h, Bytes b, std::size_t stride, Target& builder, RowRange rows) {
  const int width = builder.keptWidth();
  const PixelFormat format(h.masks);
  std::vector<std::int16_t> lut(0x10000, -1);
  const auto rawAt = [](const std::uint8_t* src, int x) {
    return unsigned{le16(src + 2 * static_cast<std::size_t>(x))};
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

void checkDataOffset(const Header& h, Bytes b) {
  if (h.dataOffset > b.size()) {
    missingPixels(h, b,
                  "en-tête impossible: données de pixels à l'octet " +
                      std::to_string(h.dataOffset) + ", après la fin du fichier");
  }
}

std::uint64_t strideOf(const Header& h) {
  return (static_cast<std::uint64_t>(h.width) * h.bpp + 31) / 32 * 4;
}

// Before the picture is allocated: a small file declaring a large picture is refused at no cost.
void checkUncompressedData(const Header& h, Bytes b) {
  const auto w = static_cast<std::uint64_t>(h.width);
  const auto height = static_cast<std::uint64_t>(h.height);
  // The last row may lack its padding.
  const std::uint64_t needed = strideOf(h) * (height - 1) + (w * h.bpp + 7) / 8;
  checkDataOffset(h, b);
  if (needed > b.size() - h.dataOffset) {
    missingPixels(h, b,
                  "dimensions impossibles: " + std::to_string(h.width) + " × " +
                      std::to_string(h.height) + " pixels ne tiennent pas dans un fichier de " +
                      std::to_string(b.size()) + " octets");
  }
}

void decodeUncompressed(const Header& h, Bytes b, PictureBuilder& builder,
                        const DecodeOptions& options) {
  const auto s = static_cast<std::size_t>(strideOf(h));
  const auto decodeRows = [&](auto& target, RowRange rows) {
    switch (h.bpp) {
      case 16:
        decode16(h, b, s, target, rows);
        break;
      case 24:
        decode24(h, b, s, target, rows);
        break;
      case 32:
        decode32(h, b, s, target, rows);
        break;
      default:
        decodePaletted(h, b, s, target, rows);
        break;
    }
  };
  const auto decodeBand = [&](BandBuilder& band) { decodeRows(band, {band.first(), band.end()}); };
  if (!decodeInBands(builder, options, decodeBand)) decodeRows(builder, {0, builder.height()});
}

// Walks an RLE stream, checking that every run lands inside its row and the image and that the
// bytes it needs are there. run(x, y, n, value) for an encoded run, absolute(x, y, n, at) for n
// literal pixels at byte `at`; y is the file row, 0 = bottom.
template <typename Run, typename Absolute>
void walkRle(const Header& h, Bytes b, Run run, Absolute absolute) {
  checkDataOffset(h, b);
  const bool four = h.compression == kRle4;
  const std::int64_t width = h.width;
  const std::int64_t height = h.height;
  std::size_t pos = h.dataOffset;
  const std::size_t end = b.size();
  std::int64_t x = 0;
  std::int64_t y = 0;
  const auto place = [&](std::int64_t count) {
    if (y >= height) imageOverrun();
    if (count > width - x) rowOverrun();
  };
  for (;;) {
    if (end - pos < 2) truncatedPixels();
    const unsigned n = b[pos];
    const unsigned value = b[pos + 1];
    pos += 2;
    if (n > 0) {
      place(n);
      run(x, y, n, value);
      x += n;
    } else if (value == 0) {  // end of line
      x = 0;
      if (++y > height) imageOverrun();
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta
      if (end - pos < 2) truncatedPixels();
      x += b[pos];
      y += b[pos + 1];
      pos += 2;
      if (x > width || y > height) imageOverrun();
    } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      if (end - pos < bytes) truncatedPixels();
      place(value);
      absolute(x, y, value, pos);
      x += value;
      pos += std::min(bytes + (bytes & 1), end - pos);
    }
  }
}

// An RLE stream cannot be sized up front: it is walked once without pixels, so that a cut or
// overrunning stream is refused before the picture is allocated.
void checkRleData(const Header& h, Bytes b) {
  walkRle(
      h, b, [](auto...) {}, [](auto...) {});
}

// Pixels the stream skips (delta, early end of line or of bitmap) stay entry 0. Only the nibbles
// that become pixels are indices: a one-pixel RLE4 run's second nibble is filler.
void decodeRle(const Header& h, Bytes b, PictureBuilder& builder) {
  PaletteMap map(h.palette, builder);
  const bool four = h.compression == kRle4;
  const int height = builder.height();
  // Once the palette has overflowed, the exact colours of a run's folded pixels go beside them
  // (their indices were checked by map()).
  const std::int64_t kept = builder.keptWidth();
  const auto put = [&](std::int64_t x, std::int64_t y, unsigned n, auto indexAt) {
    const int row = height - 1 - static_cast<int>(y);
    // Only the run's part in the kept columns is written; the rest is checked.
    const auto inside = static_cast<unsigned>(std::clamp<std::int64_t>(kept - x, 0, n));
    for (unsigned i = inside; i < n; ++i) map.check(indexAt(i));
    if (inside == 0) return;
    std::uint8_t* out = builder.row(row) + x;
    for (unsigned i = 0; i < inside; ++i) out[i] = map(indexAt(i));
    if (std::uint32_t* exact = builder.exactRow(row)) {
      for (unsigned i = 0; i < inside; ++i)
        if (out[i] == kFolded) exact[x + i] = h.palette[indexAt(i)];
    }
  };
  walkRle(
      h, b,
      [&](std::int64_t x, std::int64_t y, unsigned n, unsigned value) {
        if (!four) {
          put(x, y, n, [value](unsigned) { return value; });
          return;
        }
        put(x, y, n, [value](unsigned i) { return (i & 1) != 0 ? value & 0xF : value >> 4; });
      },
      [&](std::int64_t x, std::int64_t y, unsigned n, std::size_t at) {
        put(x, y, n, [&b, at, four](unsigned i) -> unsigned {
          if (!four) return b[at + i];
          const unsigned byte = b[at + i / 2];
          return (i & 1) != 0 ? byte & 0xF : byte >> 4;
        });
      });
}

}  // namespace

bool looksLikeBmp(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && (bytes[1] == 'M' || bytes[1] == 'A');
}

Picture decodeBmp(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
  const Header h = readHeader(bytes);
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  // The pixel data is seen to be there before anything is allocated for it.
  if (rle) {
    checkRleData(h, bytes);
  } else {
    checkUncompressedData(h, bytes);
  }
  // Uncompressed rows write every pixel; RLE may skip some, which stay "no colour".
  PictureBuilder builder(static_cast<int>(h.width), static_cast<int>(h.height),
                         rle ? PictureBuilder::Start::NoColour : PictureBuilder::Start::Unset,
                         options.columns);
  if (rle) {
    decodeRle(h, bytes, builder);
  } else {
    decodeUncompressed(h, bytes, builder, options);
  }
  return std::move(builder).finish();
}

}  // namespace ky
