#include "picture/colours/colour_kind.h"

#include <array>
#include <cstdlib>

namespace ky {
namespace {

constexpr std::array<PixelClass, 4> kShades = {PixelClass::White, PixelClass::LightGray,
                                               PixelClass::DarkGray, PixelClass::Black};

int channel(std::uint32_t colour, int shift) {
  return static_cast<int>((colour >> shift) & 0xFF);
}

bool within(std::uint32_t a, std::uint32_t b, int distance) {
  for (const int shift : {0, 8, 16}) {
    if (std::abs(channel(a, shift) - channel(b, shift)) > distance) return false;
  }
  return true;
}

}  // namespace

std::uint32_t shadeRgb(PixelClass shade) {
  switch (shade) {
    // Grays read the same whichever end red is at.
    case PixelClass::White:
      return static_cast<std::uint32_t>(kWhite);
    case PixelClass::LightGray:
      return static_cast<std::uint32_t>(kLightGray);
    case PixelClass::DarkGray:
      return static_cast<std::uint32_t>(kDarkGray);
    case PixelClass::Black:
    case PixelClass::Transparent:
      break;
  }
  return static_cast<std::uint32_t>(kBlack);
}

ColourVerdict judgeColour(std::uint32_t argb) {
  const std::uint32_t alpha = argb >> 24;
  if (alpha == 0) return {ColourKind::NoColour, PixelClass::Transparent};
  const std::uint32_t rgb = argb & 0xFFFFFF;
  // The shades lie 63 or more apart on every channel, so a colour is near one at most.
  for (const PixelClass shade : kShades) {
    if (rgb == shadeRgb(shade))
      return {alpha == 0xFF ? ColourKind::Shade : ColourKind::TranslucentShade, shade};
    if (alpha == 0xFF && within(rgb, shadeRgb(shade), kNearShade))
      return {ColourKind::NearShade, shade};
  }
  return {ColourKind::Other, PixelClass::Transparent};
}

}  // namespace ky
