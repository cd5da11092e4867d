#pragma once

// Builds GIFs in memory for tests. The LZW codes stay at their first width by a clear code
// before the table would grow, so that any pixel values and counts can be written, including
// values past the colour table.

#include <cstdint>
#include <functional>
#include <vector>

namespace ky::test {

// One frame of up to four colours in a global table, at the screen's corner.
struct GifLayout {
  int screenWidth = 0;
  int screenHeight = 0;
  int frameWidth = 0;
  int frameHeight = 0;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB, at most four
  std::vector<std::uint8_t> indices;   // the frame's pixels; fewer than it has makes a short frame
};

std::vector<std::uint8_t> makeGif(const GifLayout& layout);

struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> localPalette;  // 0xRRGGBB; none when empty
  int transparent = -1;                     // a graphic control block before the frame when >= 0
  bool interlaced = false;
  int codeSize = 0;                   // the minimum code size; 0: from the palette (at least 2)
  std::vector<std::uint8_t> indices;  // top row first, whatever the order written
};

struct GifFile {
  int screenWidth = 0;
  int screenHeight = 0;
  std::vector<std::uint32_t> globalPalette;  // 0xRRGGBB, padded to a power of two; none when empty
  std::vector<GifFrame> frames;
};

std::vector<std::uint8_t> encodeGif(const GifFile& gif);

// One frame filling the screen, compressed by giflib's own encoder (real LZW, so that a large
// picture of runs stays small), pixel(x, y) giving its indices into a table of up to 256.
std::vector<std::uint8_t> compressedGif(int width, int height,
                                        const std::vector<std::uint32_t>& palette,
                                        const std::function<std::uint8_t(int, int)>& pixel);

}  // namespace ky::test
