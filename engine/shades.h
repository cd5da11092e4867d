#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/pixel_class.h"

namespace ky {

// The four visible shades, lightest to darkest: the one table that the engine's classes, the
// picture's palette, the colour warnings and the bitmaps of the way back all read.
struct Shade {
  PixelClass pixelClass;
  std::int32_t value;     // as PixelSource::point() gives it (a gray reads the same either way)
  std::uint32_t argb;     // 0xAARRGGBB, opaque
  std::string_view name;  // as the warnings write it
};

inline constexpr std::array<Shade, 4> kShades = {{
    {PixelClass::White, kWhite, 0xFF000000u | kWhite, "blanc"},
    {PixelClass::LightGray, kLightGray, 0xFF000000u | kLightGray, "gris clair"},
    {PixelClass::DarkGray, kDarkGray, 0xFF000000u | kDarkGray, "gris foncé"},
    {PixelClass::Black, kBlack, 0xFF000000u | kBlack, "noir"},
}};

// The shade of a visible class; Transparent has none and gives black's entry.
constexpr const Shade& shadeOf(PixelClass c) {
  for (const Shade& s : kShades)
    if (s.pixelClass == c) return s;
  return kShades.back();
}

}  // namespace ky
