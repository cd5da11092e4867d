#include "picture/colours/colour_kind.h"

#include <algorithm>
#include <cstdlib>

#include "engine/shades.h"

namespace ky {
namespace {

int channel(std::uint32_t colour, int shift) {
  return static_cast<int>((colour >> shift) & 0xFF);
}

// The largest difference on one channel.
int distance(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (const int shift : {0, 8, 16})
    d = std::max(d, std::abs(channel(a, shift) - channel(b, shift)));
  return d;
}

}  // namespace

std::uint32_t shadeRgb(PixelClass shade, const ShadeSet& shades) {
  return shades.rgbOf(shade);
}

ColourVerdict judgeColour(std::uint32_t argb, const ColourMatching& matching) {
  const std::uint32_t alpha = argb >> 24;
  if (alpha == 0) return {ColourKind::NoColour, PixelClass::Transparent};
  const std::uint32_t rgb = argb & 0xFFFFFF;
  const auto& shades = matching.shades.rgb;
  for (std::size_t i = 0; i < shades.size(); ++i) {
    if (rgb == shades[i])
      return {alpha == 0xFF ? ColourKind::Shade : ColourKind::TranslucentShade,
              kShades[i].pixelClass};
  }
  if (alpha != 0xFF) return {ColourKind::Other, PixelClass::Transparent};
  if (matching.snap > 0) {
    std::uint8_t inReach = 0;
    for (std::size_t i = 0; i < shades.size(); ++i)
      if (distance(rgb, shades[i]) <= matching.snap) inReach |= static_cast<std::uint8_t>(1u << i);
    if (inReach != 0) {
      const auto first = static_cast<std::size_t>(__builtin_ctz(inReach));
      const bool one = (inReach & (inReach - 1)) == 0;
      return {one ? ColourKind::Snapped : ColourKind::AmbiguousSnap, kShades[first].pixelClass,
              one ? std::uint8_t{0} : inReach};
    }
  }
  // Ky's own shades lie 63 or more apart on every channel, so a colour is near one of them at
  // most; a user's may lie closer, and then the nearest is named (the lighter on a tie).
  std::size_t nearest = shades.size();
  int best = kNearShade + 1;
  for (std::size_t i = 0; i < shades.size(); ++i) {
    const int d = distance(rgb, shades[i]);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  if (nearest < shades.size()) return {ColourKind::NearShade, kShades[nearest].pixelClass};
  return {ColourKind::Other, PixelClass::Transparent};
}

}  // namespace ky
