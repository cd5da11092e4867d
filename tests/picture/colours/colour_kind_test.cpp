#include "picture/colours/colour_kind.h"

#include <gtest/gtest.h>

namespace ky {
namespace {

struct KindCase {
  std::uint32_t argb;
  ColourKind kind;
  PixelClass shade;
};

TEST(ColourKind, NearMeansEveryChannelWithin24OfOneShade) {
  const auto T = PixelClass::Transparent;
  const KindCase cases[] = {
      // The shades themselves.
      {0xFFFFFFFF, ColourKind::Shade, PixelClass::White},
      {0xFFC0C0C0, ColourKind::Shade, PixelClass::LightGray},
      {0xFF808080, ColourKind::Shade, PixelClass::DarkGray},
      {0xFF000000, ColourKind::Shade, PixelClass::Black},
      // A near miss of each, up to 24 away on every channel at once.
      {0xFFFFFFE7, ColourKind::NearShade, PixelClass::White},
      {0xFFE7E7E7, ColourKind::NearShade, PixelClass::White},
      {0xFFBEBEBE, ColourKind::NearShade, PixelClass::LightGray},
      {0xFFD8C0A8, ColourKind::NearShade, PixelClass::LightGray},
      {0xFF689880, ColourKind::NearShade, PixelClass::DarkGray},
      {0xFF7F7F7F, ColourKind::NearShade, PixelClass::DarkGray},
      {0xFF180018, ColourKind::NearShade, PixelClass::Black},
      {0xFF000001, ColourKind::NearShade, PixelClass::Black},
      // 25 away on one channel is not near.
      {0xFFFFFFE6, ColourKind::Other, T},
      {0xFFA7C0C0, ColourKind::Other, T},
      {0xFFC0C0D9, ColourKind::Other, T},
      {0xFF809980, ColourKind::Other, T},
      {0xFF190000, ColourKind::Other, T},
      // Far colours.
      {0xFFFF00FF, ColourKind::Other, T},
      {0xFF646464, ColourKind::Other, T},
      {0xFFFF0000, ColourKind::Other, T},
      // A shade not quite opaque; alpha 0 is no colour, whatever its RGB.
      {0x80C0C0C0, ColourKind::TranslucentShade, PixelClass::LightGray},
      {0xFE000000, ColourKind::TranslucentShade, PixelClass::Black},
      {0x01FFFFFF, ColourKind::TranslucentShade, PixelClass::White},
      {0x7F808080, ColourKind::TranslucentShade, PixelClass::DarkGray},
      {0x00C0C0C0, ColourKind::NoColour, T},
      {0x00000000, ColourKind::NoColour, T},
      // Translucent and not a shade: neither rule's business.
      {0x80BEBEBE, ColourKind::Other, T},
  };
  for (const KindCase& c : cases) {
    const ColourVerdict verdict = judgeColour(c.argb);
    EXPECT_EQ(verdict.kind, c.kind) << std::hex << c.argb;
    EXPECT_EQ(verdict.shade, c.shade) << std::hex << c.argb;
  }
}

}  // namespace
}  // namespace ky
