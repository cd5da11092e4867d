#pragma once

#include <cstdint>
#include <vector>

#include "engine/sprite_size.h"
#include "picture/colours/colour_kind.h"
#include "picture/model/picture.h"

namespace ky {

// One colour among the pixels a conversion reads.
struct ColourCount {
  std::uint32_t argb = 0;  // 0xAARRGGBB; every colour with alpha 0 is counted as 0
  std::int64_t pixels = 0;
  // Its first pixel, rows from the top and each row from the left, and the sprite it falls in.
  int x = 0;
  int y = 0;
  int sprite = 1;
  friend bool operator==(const ColourCount&, const ColourCount&) = default;
};

struct ColourCensus {
  std::vector<ColourCount> colours;  // most pixels first; equal counts by first pixel
  bool anyVisible = false;           // some pixel is a shade (or snapped to one)
};

// What `columns` says by default: the columns a conversion reads (0 to S-1).
inline constexpr int kSpriteColumns = 0;

// Every colour of the columns read, one pass over the picture. Over more columns (a grid's
// cells), sprites are numbered as if those rows were one column of them, for the caller to number
// as it reads them. With the user's shades and snapping, colours are judged against them.
ColourCensus takeCensus(const Picture& picture, SpriteSize size, int columns = kSpriteColumns,
                        const ColourMatching& matching = {});

// Only the colours worth a warning (near a shade, or a shade not quite opaque), and whether
// anything is visible; with snapping, also the colours snapped to a shade, for their report. The
// palette tells whether such a colour can be there at all; without one this reads only up to the
// first visible pixel.
ColourCensus warningCensus(const Picture& picture, SpriteSize size, int columns = kSpriteColumns,
                           const ColourMatching& matching = {});

// Where a picture's census goes among pictures pasted one under the other: its first row, and
// the sprites of the pictures above it.
struct CensusPlace {
  int firstRow = 0;
  int spritesBefore = 0;
};

// The census of pictures pasted one under the other from each one's: counts summed, first pixels
// and sprites moved to their place (a sprite 0, not kept, stays 0), the topmost first pixel kept.
ColourCensus pastedCensus(const std::vector<ColourCensus>& parts,
                          const std::vector<CensusPlace>& places);

}  // namespace ky
