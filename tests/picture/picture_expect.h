#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "picture/model/picture.h"
#include "picture/model/picture_builder.h"
#include "tests/picture/bmp_fixture.h"

namespace ky::test {

// As a decoder does it: the index, and the colour too once the palette has overflowed; only the
// kept columns are written.
inline Picture fromColours(int width, int height, const std::vector<std::uint32_t>& argb,
                           bool bottomUp = false, int columns = Picture::kKeptColumns) {
  PictureBuilder builder(width, height, PictureBuilder::Start::NoColour, columns);
  for (int r = 0; r < height; ++r) {
    const int y = bottomUp ? height - 1 - r : r;
    for (int x = 0; x < builder.keptWidth(); ++x) {
      const std::uint32_t colour = argb[static_cast<std::size_t>(y * width + x)];
      builder.row(y)[x] = builder.intern(colour);
      if (std::uint32_t* exact = builder.exactRow(y)) exact[x] = colour;
    }
  }
  return std::move(builder).finish();
}

// What point() must give for a colour 0xAARRGGBB: red moves to the low byte; anything not fully
// opaque is no colour at all.
inline std::int32_t engineValue(std::uint32_t argb) {
  if ((argb >> 24) != 0xFF) return Picture::kTranslucent;
  return static_cast<std::int32_t>(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
}

// Every kept pixel of the picture against the image: the engine's value, the class and the
// palette colour (alpha 0 compares as "no colour" whatever its RGB). A picture decoded with all
// its columns kept is compared whole.
inline ::testing::AssertionResult samePixels(const Picture& picture, const TestImage& image) {
  if (picture.width() != image.width || picture.height() != image.height) {
    return ::testing::AssertionFailure() << "size " << picture.width() << "x" << picture.height()
                                         << ", expected " << image.width << "x" << image.height;
  }
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < picture.keptWidth(); ++x) {
      const std::uint32_t want = image.at(x, y);
      const std::uint32_t got = picture.argbRow(y) != nullptr
                                    ? picture.argbRow(y)[x]
                                    : picture.argbPalette()[picture.row(y)[x]];
      const bool same = (want >> 24) == 0 ? (got >> 24) == 0 : got == want;
      if (!same || picture.point(x, y) != engineValue(want)) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << "): 0x" << std::hex << got << ", expected 0x"
               << want << "; point 0x" << picture.point(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace ky::test
