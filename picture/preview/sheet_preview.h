#pragma once

#include <cstdint>
#include <vector>

#include "engine/shade_set.h"
#include "engine/sprite_size.h"
#include "engine/text_sink.h"
#include "picture/colours/shaded_picture.h"

namespace ky {

// The picture a sprite comes from, and where its top-left pixel lies in it: a column's row, a
// grid's cell.
struct SpriteOrigin {
  const ShadedPicture* picture = nullptr;
  int x = 0;
  int y = 0;
};

// The colours the preview draws what is not a shade in, as 0xRRGGBB: none of them a shade.
struct PreviewColours {
  std::uint32_t checker[2];  // transparent pixels, alternating
  std::uint32_t mark;        // transparent pixels near a shade (those the warnings name)
};
PreviewColours previewColours(const ShadeSet& shades);

// Sprites a row of the preview.
inline constexpr int kPreviewColumns = 16;

// The preview's size in pixels for `count` sprites of `size`, each pixel `scale` across and down.
struct PreviewSize {
  int width = 0;
  int height = 0;
};
PreviewSize previewSize(int count, SpriteSize size, int scale);

// --preview: every sprite as it was read (its shades, snapped colours included, in the user's
// colours), each pixel a square of `scale`, transparent pixels a light checkerboard and those
// near a shade in the mark colour, kPreviewColumns sprites a row, one pixel apart (the gaps, and
// the cells past the last sprite, with alpha 0). A PNG, a row at a time, to sink.
void writeSheetPreview(const ShadeSet& shades, const std::vector<SpriteOrigin>& sprites,
                       SpriteSize size, int scale, TextSink& sink);

}  // namespace ky
