#include "engine/row_bits.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ky {
namespace {

// The most rows classified at once: a 32×32 sprite's, 1 KiB of classes.
constexpr int kBlockRows = 32;

// packRow's body, inlined into the loop over a block's rows.
inline RowBits packClasses(const PixelClass* classes, int s) {
  RowBits row;
  row.size = s;
  int x = 0;
#if defined(__SSE2__)
  for (; x + 16 <= s; x += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(classes + x));
    // Bytes reversed, so that the byte signs' mask has column x in its top bit.
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    // Each plane's bit moved to its byte's sign: mask bit 0, dark bit 1, light bit 2.
    const auto signs = [](__m128i w) { return static_cast<std::uint32_t>(_mm_movemask_epi8(w)); };
    row.mask = (row.mask << 16) | signs(_mm_slli_epi16(v, 7));
    row.dark = (row.dark << 16) | signs(_mm_slli_epi16(v, 6));
    row.light = (row.light << 16) | signs(_mm_slli_epi16(v, 5));
  }
#endif
  for (; x < s; x += 8) {
    std::uint64_t v;
    std::memcpy(&v, classes + x, 8);
    row.mask = (row.mask << 8) | packBytes(v);
    row.dark = (row.dark << 8) | packBytes(v >> 1);
    row.light = (row.light << 8) | packBytes(v >> 2);
  }
  return row;
}

}  // namespace

std::string RowBits::digits(std::uint32_t plane) const {
  std::string text(static_cast<std::size_t>(size), '0');
  putDigits(text.data(), plane, size, 0, size);
  return text;
}

RowBits packRow(const PixelClass* classes, int s) {
  return packClasses(classes, s);
}

RowBits readRow(const SpriteSheet& sheet, int y, ConversionObserver& observer) {
  const int s = sheet.edge();
  const PixelSource& source = sheet.source();
  std::array<PixelClass, 32> classes;
  const auto n = static_cast<std::uint64_t>(s);
  if (observer.watches(n)) {
    // Someone is counting: tell each read before it happens.
    for (int x = 0; x < s; ++x) {
      observer.pixelRead();
      classes[static_cast<std::size_t>(x)] = classifyPixel(source.point(x, y));
    }
  } else {
    observer.pixelsRead(n);
    source.classifyRow(y, s, classes.data());
  }
  return packClasses(classes.data(), s);
}

void readRows(const SpriteSheet& sheet, int top, int count, ConversionObserver& observer,
              RowBits* rows) {
  const int s = sheet.edge();
  std::array<PixelClass, std::size_t{32} * kBlockRows> classes;
  for (int done = 0; done < count;) {
    const int block = std::min(count - done, kBlockRows);
    const auto pixels = static_cast<std::uint64_t>(s) * static_cast<std::uint64_t>(block);
    if (observer.watches(pixels)) {
      // The count reaches its mark within these rows: each row as readRow tells it.
      for (int i = 0; i < block; ++i) rows[done + i] = readRow(sheet, top + done + i, observer);
    } else {
      observer.pixelsRead(pixels);
      sheet.source().classifyBlock(0, top + done, block, s, classes.data());
      for (int i = 0; i < block; ++i)
        rows[done + i] = packClasses(classes.data() + static_cast<std::ptrdiff_t>(i) * s, s);
    }
    done += block;
  }
}

}  // namespace ky
