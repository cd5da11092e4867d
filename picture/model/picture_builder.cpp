#include "picture/model/picture_builder.h"

#include <algorithm>
#include <utility>

namespace ky {
namespace {

void setEntry(std::vector<std::uint32_t>& argb,
              std::array<std::int32_t, Picture::kPaletteSize>& values,
              std::array<PixelClass, Picture::kPaletteSize>& classes, int index,
              std::uint32_t colour) {
  const auto i = static_cast<std::size_t>(index);
  argb[i] = colour;
  values[i] = PictureBuilder::engineValue(colour);
  classes[i] = classifyPixel(values[i]);
}

}  // namespace

void PictureBuilder::initPalette(Picture& picture) {
  picture.argb_.assign(Picture::kPaletteSize, 0);
  picture.values_.fill(Picture::kTranslucent);
  picture.classes_.fill(PixelClass::Transparent);
  // A shade's entry is its class.
  for (const Shade& shade : kShades)
    setEntry(picture.argb_, picture.values_, picture.classes_, static_cast<int>(shade.pixelClass),
             shade.argb);
  picture.paletteCount_ = 5;
}

PictureBuilder::PictureBuilder(int width, int height, Start start, int columns) {
  picture_.width_ = width;
  picture_.height_ = height;
  picture_.kept_ = std::clamp(columns, 0, width);
  const std::size_t count =
      static_cast<std::size_t>(picture_.kept_) * static_cast<std::size_t>(height);
  if (start == Start::NoColour) {
    picture_.pixels_.assign(count, 0);
  } else {
    picture_.pixels_.resize(count);  // default-initialised: not written
  }
}

// Pixels already given the last entry are its own colour; later ones get theirs from the decoder.
void PictureBuilder::startExact() {
  const std::size_t count = picture_.pixels_.size();
  picture_.exact_.assign(count, colours_.other(ColourInterner::kOthers - 1));
  exact_ = picture_.exact_.data();
}

Picture PictureBuilder::finish() && {
  for (int n = 0; n < colours_.otherCount(); ++n) {
    setEntry(picture_.argb_, picture_.values_, picture_.classes_, Picture::otherEntry(n),
             colours_.other(n));
  }
  picture_.paletteCount_ = 5 + colours_.otherCount();
  if (exact_ != nullptr) {
    // Done here rather than at the overflow: RLE writes rows in any order and skips pixels.
    std::uint32_t* exact = picture_.exact_.data();
    const std::uint8_t* indices = picture_.pixels_.data();
    const std::uint32_t* palette = picture_.argb_.data();
    for (std::size_t i = 0, n = picture_.exact_.size(); i < n; ++i) {
      if (indices[i] != Picture::kPaletteSize - 1) exact[i] = palette[indices[i]];
    }
  }
  return std::move(picture_);
}

}  // namespace ky
