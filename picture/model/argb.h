#pragma once

#include <cstdint>

namespace ky {

// A colour as the picture's palette holds it, 0xAARRGGBB, from its four channels (0..255 each).
constexpr std::uint32_t packArgb(std::uint32_t alpha, std::uint32_t red, std::uint32_t green,
                                 std::uint32_t blue) {
  return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

}  // namespace ky
