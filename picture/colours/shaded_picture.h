#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "engine/pixel_source.h"
#include "picture/colours/colour_kind.h"
#include "picture/model/picture.h"

namespace ky {

// A picture read against the user's shades and snapping (--shades, --snap): each palette entry's
// colour judged once, so a pixel's class is one look-up. point() gives a shade's engine value for
// a pixel read as that shade and a value that is no shade for every other pixel inside, so that
// what the engine reads through either stays the same. A view: the picture must outlive it.
class ShadedPicture final : public PixelSource {
 public:
  ShadedPicture(const Picture& picture, const ColourMatching& matching);

  std::int32_t point(int x, int y) const override;
  int width() const override { return picture_->width(); }
  int height() const override { return picture_->height(); }
  void classifyRow(int y, int n, PixelClass* out) const override;
  void classifySpan(int x0, int y, int n, PixelClass* out) const override;

  // How pixel (x, y) was judged; outside the kept columns, "other".
  ColourVerdict verdictAt(int x, int y) const;

 private:
  const Picture* picture_;
  std::array<ColourVerdict, Picture::kPaletteSize> entries_{};
  // Once the palette overflowed, the last entry's colours one by one.
  std::unordered_map<std::uint32_t, ColourVerdict> folded_;
};

}  // namespace ky
