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

// --snap N: within N on every channel of exactly one shade is that shade; of two, neither. The
// table walks N-1, N and N+1 away from one shade, and from two at once (a gray between Ky's white
// and light gray, 63 apart), for a small and a large N.
TEST(ColourKind, SnapTakesAColourInReachOfExactlyOneShade) {
  struct SnapCase {
    int snap;
    std::uint32_t argb;
    ColourKind kind;
    PixelClass shade;
    std::uint8_t inReach;
  };
  const auto T = PixelClass::Transparent;
  const auto gray = [](int v) { return 0xFF000000u | 0x010101u * static_cast<std::uint32_t>(v); };
  const SnapCase cases[] = {
      // From one shade (light gray 192), on one channel and on all three.
      {4, 0xFFC0C0C0 - 3, ColourKind::Snapped, PixelClass::LightGray, 0},
      {4, 0xFFC0C0C0 - 4, ColourKind::Snapped, PixelClass::LightGray, 0},
      {4, 0xFFC0C0C0 - 5, ColourKind::NearShade, PixelClass::LightGray, 0},
      {4, gray(192 + 3), ColourKind::Snapped, PixelClass::LightGray, 0},
      {4, gray(192 + 4), ColourKind::Snapped, PixelClass::LightGray, 0},
      {4, gray(192 + 5), ColourKind::NearShade, PixelClass::LightGray, 0},
      // Past the near-miss distance N+1 is far: neither snapped nor near.
      {30, gray(29), ColourKind::Snapped, PixelClass::Black, 0},
      {30, gray(30), ColourKind::Snapped, PixelClass::Black, 0},
      {30, gray(31), ColourKind::Other, T, 0},
      // From two shades: 224 is 31 from white and 32 from light gray.
      {31, gray(224), ColourKind::Snapped, PixelClass::White, 0},
      {32, gray(224), ColourKind::AmbiguousSnap, PixelClass::White, 0b0011},
      {33, gray(224), ColourKind::AmbiguousSnap, PixelClass::White, 0b0011},
      // 160 lies 32 from light and dark gray alike.
      {31, gray(160), ColourKind::Other, T, 0},
      {32, gray(160), ColourKind::AmbiguousSnap, PixelClass::LightGray, 0b0110},
      {33, gray(160), ColourKind::AmbiguousSnap, PixelClass::LightGray, 0b0110},
      // Exact shades stay shades; translucent colours are never snapped.
      {64, 0xFF808080, ColourKind::Shade, PixelClass::DarkGray, 0},
      {8, 0x80C0C0C1, ColourKind::Other, T, 0},
  };
  for (const SnapCase& c : cases) {
    const ColourVerdict verdict = judgeColour(c.argb, {ShadeSet{}, c.snap});
    SCOPED_TRACE(::testing::Message() << std::hex << c.argb << std::dec << " --snap " << c.snap);
    EXPECT_EQ(verdict.kind, c.kind);
    EXPECT_EQ(verdict.shade, c.shade);
    EXPECT_EQ(verdict.inReach, c.inReach);
  }
}

// The user's shades replace Ky's grays in every verdict: theirs are shades, near misses are near
// theirs, and Ky's grays are colours like any other.
TEST(ColourKind, UserShadesAreTheOnesJudgedAgainst) {
  const ColourMatching matching{ShadeSet{{0xE0F8D0, 0x88C070, 0x346856, 0x081820}}, 0};
  const auto T = PixelClass::Transparent;
  const KindCase cases[] = {
      {0xFFE0F8D0, ColourKind::Shade, PixelClass::White},
      {0xFF88C070, ColourKind::Shade, PixelClass::LightGray},
      {0xFF346856, ColourKind::Shade, PixelClass::DarkGray},
      {0xFF081820, ColourKind::Shade, PixelClass::Black},
      {0xFF8AC070, ColourKind::NearShade, PixelClass::LightGray},
      {0x80081820, ColourKind::TranslucentShade, PixelClass::Black},
      {0xFFC0C0C0, ColourKind::Other, T},
      {0xFF081808, ColourKind::NearShade, PixelClass::Black},
      {0xFF000000, ColourKind::Other, T},
      {0xFFFFFFFF, ColourKind::Other, T},
  };
  for (const KindCase& c : cases) {
    const ColourVerdict verdict = judgeColour(c.argb, matching);
    EXPECT_EQ(verdict.kind, c.kind) << std::hex << c.argb;
    EXPECT_EQ(verdict.shade, c.shade) << std::hex << c.argb;
  }
}

}  // namespace
}  // namespace ky
