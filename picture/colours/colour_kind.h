#pragma once

#include <cstdint>

#include "engine/pixel_class.h"
#include "engine/shade_set.h"

namespace ky {

// What a colour of the picture is to someone wondering why a sprite came out empty. Only Shade
// and Snapped are visible; the rest are transparent as before, some of them worth a word.
enum class ColourKind {
  Shade,             // one of the four, opaque
  Snapped,           // opaque, within --snap of exactly one shade on every channel: read as it
  AmbiguousSnap,     // opaque, within --snap of two shades or more: left transparent
  NearShade,         // opaque, not a shade, every channel within kNearShade of one
  TranslucentShade,  // a shade's red, green and blue with an alpha of 1 to 254
  NoColour,          // alpha 0
  Other,             // far from every shade, or translucent and not a shade
};

inline constexpr int kNearShade = 24;
// The widest --snap: beyond it Ky's own light and dark grays would both be in reach of most grays.
inline constexpr int kMaxSnap = 64;

// The shades a sheet is read against and how far a colour is snapped to one (0: exact only).
// The default is Ky's own: exact grays, no snapping.
struct ColourMatching {
  ShadeSet shades;
  int snap = 0;
  bool isStandard() const { return shades.isStandard() && snap == 0; }
};

struct ColourVerdict {
  ColourKind kind = ColourKind::Other;
  PixelClass shade = PixelClass::Transparent;  // the shade it is, is near, has the colour of
  std::uint8_t inReach = 0;  // AmbiguousSnap: bit i for each kShades[i] within --snap
};

// colour as 0xAARRGGBB (the picture's palette order).
ColourVerdict judgeColour(std::uint32_t argb, const ColourMatching& matching = {});

// Worth a warning: near a shade, a shade that is not quite opaque, or in reach of two.
constexpr bool worthWarning(ColourKind kind) {
  return kind == ColourKind::NearShade || kind == ColourKind::TranslucentShade ||
         kind == ColourKind::AmbiguousSnap;
}

// How the colour is read: its shade when it is one or is snapped to one, else transparent.
constexpr PixelClass readClass(const ColourVerdict& verdict) {
  return verdict.kind == ColourKind::Shade || verdict.kind == ColourKind::Snapped
             ? verdict.shade
             : PixelClass::Transparent;
}

// The shade's colour as 0xRRGGBB.
std::uint32_t shadeRgb(PixelClass shade, const ShadeSet& shades = {});

}  // namespace ky
