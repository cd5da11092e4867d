#pragma once

// Builds GIFs in memory for tests: one frame of up to four colours, its LZW codes kept at three
// bits by a clear code after every two pixels, so that any pixel count can be written.

#include <cstdint>
#include <vector>

namespace ky::test {

struct GifLayout {
  int screenWidth = 0;
  int screenHeight = 0;
  int frameWidth = 0;
  int frameHeight = 0;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB, at most four
  std::vector<std::uint8_t> indices;   // the frame's pixels; fewer than it has makes a short frame
};

std::vector<std::uint8_t> makeGif(const GifLayout& layout);

}  // namespace ky::test
