#pragma once

#include <cstdint>

#include "engine/pixel_class.h"

namespace ky {

// What a colour of the picture is to someone wondering why a sprite came out empty. Only Shade
// is visible; the rest are transparent as before, some of them worth a word.
enum class ColourKind {
  Shade,             // one of the four, opaque
  NearShade,         // opaque, not a shade, every channel within kNearShade of one
  TranslucentShade,  // a shade's red, green and blue with an alpha of 1 to 254
  NoColour,          // alpha 0
  Other,             // far from every shade, or translucent and not a shade
};

inline constexpr int kNearShade = 24;

struct ColourVerdict {
  ColourKind kind = ColourKind::Other;
  PixelClass shade = PixelClass::Transparent;  // the shade it is, is near, or has the colour of
};

// colour as 0xAARRGGBB (the picture's palette order).
ColourVerdict judgeColour(std::uint32_t argb);

// Worth a warning: near a shade, or a shade that is not quite opaque.
constexpr bool worthWarning(ColourKind kind) {
  return kind == ColourKind::NearShade || kind == ColourKind::TranslucentShade;
}

// The shade's colour as 0xRRGGBB.
std::uint32_t shadeRgb(PixelClass shade);

}  // namespace ky
