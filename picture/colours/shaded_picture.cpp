/*
 * Reads a picture's pixels as shades under a given matching. The constructor judges each palette
 * entry and each distinct folded colour once, and later reads are lookups. The picture is held by
 * pointer, so it must outlive this object and keep its pixels.
 */
#include "picture/colours/shaded_picture.h"

#include <algorithm>

#include "engine/shades.h"

namespace ky {
namespace {

// The last palette entry: when the picture has exact colours, a pixel with this index takes its
// colour from argbRow.
constexpr std::size_t kFolded = Picture::kPaletteSize - 1;

}  // namespace

ShadedPicture::ShadedPicture(const Picture& picture, const ColourMatching& matching)
    : picture_(&picture) {
  for (std::size_t entry = 0; entry < entries_.size(); ++entry)
    entries_[entry] = judgeColour(picture.argbPalette()[entry], matching);
  if (!picture.hasExactColours()) return;
  for (int y = 0; y < picture.height(); ++y) {
    const std::uint8_t* indices = picture.row(y);
    const std::uint32_t* exact = picture.argbRow(y);
    for (int x = 0; x < picture.keptWidth(); ++x) {
      if (indices[x] == kFolded && !folded_.contains(exact[x]))
        folded_.emplace(exact[x], judgeColour(exact[x], matching));
    }
  }
}

ColourVerdict ShadedPicture::verdictAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= picture_->keptWidth() || y >= picture_->height()) return {};
  const std::uint8_t entry = picture_->row(y)[x];
  // at() throws for a colour the constructor did not meet.
  if (entry == kFolded && picture_->hasExactColours()) return folded_.at(picture_->argbRow(y)[x]);
  return entries_[entry];
}

std::int32_t ShadedPicture::point(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return kOutside;
  const PixelClass c = readClass(verdictAt(x, y));
  // Columns from keptWidth() up to width() get the default verdict and so count as translucent,
  // not outside.
  return c == PixelClass::Transparent ? Picture::kTranslucent : shadeOf(c).value;
}

void ShadedPicture::classifyRow(int y, int n, PixelClass* out) const {
  classifySpan(0, y, n, out);
}

void ShadedPicture::classifySpan(int x0, int y, int n, PixelClass* out) const {
  if (n <= 0) return;
  int inside = 0;
  if (y >= 0 && y < picture_->height() && x0 >= 0 && x0 < picture_->keptWidth()) {
    inside = std::min(n, picture_->keptWidth() - x0);
    const std::uint8_t* indices = picture_->row(y) + x0;
    const bool folds = picture_->hasExactColours();
    for (int x = 0; x < inside; ++x) {
      out[x] = folds && indices[x] == kFolded ? readClass(verdictAt(x0 + x, y))
                                              : readClass(entries_[indices[x]]);
    }
  }
  // Also fills the whole span when its start is off the picture, as inside is then 0.
  std::fill(out + inside, out + n, PixelClass::Transparent);
}

}  // namespace ky
