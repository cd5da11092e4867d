#include "picture/colours/colour_kind.h"

#include <cstdlib>

#include "engine/shades.h"

namespace ky {
namespace {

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
  return shadeOf(shade).argb & 0xFFFFFF;
}

ColourVerdict judgeColour(std::uint32_t argb) {
  const std::uint32_t alpha = argb >> 24;
  if (alpha == 0) return {ColourKind::NoColour, PixelClass::Transparent};
  const std::uint32_t rgb = argb & 0xFFFFFF;
  // The shades lie 63 or more apart on every channel, so a colour is near one at most.
  for (const Shade& shade : kShades) {
    const std::uint32_t shadeColour = shade.argb & 0xFFFFFF;
    if (rgb == shadeColour)
      return {alpha == 0xFF ? ColourKind::Shade : ColourKind::TranslucentShade, shade.pixelClass};
    if (alpha == 0xFF && within(rgb, shadeColour, kNearShade))
      return {ColourKind::NearShade, shade.pixelClass};
  }
  return {ColourKind::Other, PixelClass::Transparent};
}

}  // namespace ky
