#include "picture/model/picture.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "picture/model/picture_builder.h"

namespace ky {

static_assert(static_cast<int>(PixelClass::White) == 1 &&
                  static_cast<int>(PixelClass::DarkGray) == 3 &&
                  static_cast<int>(PixelClass::LightGray) == 5 &&
                  static_cast<int>(PixelClass::Black) == 7 &&
                  static_cast<int>(PixelClass::Transparent) == 0,
              "a shade's palette entry is its class");

namespace {

// Classes of the first pixels of a row of palette entries, as many as whole words of them hold;
// returns how many. An entry is its own class when it is odd and below 8 (a shade), else the
// pixel is transparent: no look-up, so the compiler keeps it all in registers.
int classifyIndices(const std::uint8_t* indices, int n, PixelClass* out) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i shadeBits = _mm_set1_epi8(static_cast<char>(0xF9));
  const __m128i one = _mm_set1_epi8(1);
  for (; x + 16 <= n; x += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + x));
    const __m128i shade = _mm_cmpeq_epi8(_mm_and_si128(v, shadeBits), one);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_and_si128(v, shade));
  }
#endif
  for (; x + 8 <= n; x += 8) {
    std::uint64_t v;
    std::memcpy(&v, indices + x, 8);
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t high = (v >> 3) & (kOnes * 0x1F);  // non-zero bytes: entry 8 and up
    const std::uint64_t large = ((high + kOnes * 0x7F) >> 7) & kOnes;
    const std::uint64_t keep = (v & kOnes) & ~large;
    const std::uint64_t classes = v & (keep * 0xFF);
    std::memcpy(out + x, &classes, 8);
  }
  return x;
}

// Rows of kRun pixels a stride apart, whole words of them each. A grid reads its cells' rows a
// narrow span at a time: the next cells' part of each row is asked for now, and the part of the
// cell below, which the hardware would not guess from the stride (without it the first cells of
// each row of cells waited for memory, 16×16 grids reading at 1.13× the column).
template <int kRun>
void classifyCellRows(const std::uint8_t* indices, std::size_t stride, int rows, PixelClass* out) {
  static_assert(kRun % 16 == 0);
  for (int r = 0; r < rows; ++r, indices += stride, out += kRun) {
    __builtin_prefetch(indices + 64);
    __builtin_prefetch(indices + kRun * stride);
    classifyIndices(indices, kRun, out);
  }
}

}  // namespace

Picture::Picture() : argb_(kPaletteSize, 0) {
  PictureBuilder::initPalette(*this);
}

std::int32_t Picture::point(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kOutside;
  if (x >= kept_) return kTranslucent;
  const std::size_t i =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(kept_) + static_cast<std::size_t>(x);
  const std::uint8_t index = pixels_[i];
  // Only the last entry stands for more than one colour.
  if (index == kPaletteSize - 1 && !exact_.empty()) return PictureBuilder::engineValue(exact_[i]);
  return values_[index];
}

const std::uint8_t* Picture::row(int y) const {
  return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(kept_);
}

const std::uint32_t* Picture::argbRow(int y) const {
  if (exact_.empty()) return nullptr;
  return exact_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(kept_);
}

void Picture::classifyRow(int y, int n, PixelClass* out) const {
  classifySpan(0, y, n, out);
}

void Picture::classifySpan(int x0, int y, int n, PixelClass* out) const {
  classifySpans(x0, y, 1, n, out);
}

void Picture::classifyBlock(int x0, int y0, int rows, int n, PixelClass* out) const {
  classifySpans(x0, y0, rows, n, out);
}

void Picture::classifySpans(int x0, int y0, int rows, int n, PixelClass* out) const {
  if (n <= 0 || rows <= 0) return;
  if (x0 >= 0 && x0 + n <= kept_ && y0 >= 0 && y0 + rows <= height_) {
    const std::uint8_t* indices = row(y0) + x0;
    if (n == kept_) {
      // Whole rows follow each other in memory: one run.
      const int run = rows * n;
      int done = classifyIndices(indices, run, out);
      for (; done < run; ++done) out[done] = classes_[indices[done]];
      return;
    }
    // A sprite's rows of a grid's cell, far apart.
    const auto stride = static_cast<std::size_t>(kept_);
    if (n == 16) return classifyCellRows<16>(indices, stride, rows, out);
    if (n == 32) return classifyCellRows<32>(indices, stride, rows, out);
  }
  const int lead = std::clamp(-x0, 0, n);  // columns left of the picture
  const int start = x0 + lead;
  const int inside = start < kept_ ? std::min(n - lead, kept_ - start) : 0;
  const bool ahead = kept_ > n;
  for (int y = y0; y < y0 + rows; ++y, out += n) {
    std::fill(out, out + lead, PixelClass::Transparent);
    int done = 0;
    if (y >= 0 && y < height_ && inside > 0) {
      const std::uint8_t* indices = row(y) + start;
      if (ahead) __builtin_prefetch(indices + 64);
      done = classifyIndices(indices, inside, out + lead);
      for (; done < inside; ++done) out[lead + done] = classes_[indices[done]];
    }
    std::fill(out + lead + done, out + n, PixelClass::Transparent);
  }
}

bool operator==(const Picture& a, const Picture& b) {
  return a.width_ == b.width_ && a.height_ == b.height_ && a.paletteCount_ == b.paletteCount_ &&
         a.argb_ == b.argb_ && a.pixels_ == b.pixels_ && a.exact_ == b.exact_;
}

}  // namespace ky
