#include "picture/colours/colour_census.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "picture/colours/colour_kind.h"
#include "picture/formats/bmp_decoder.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/picture/picture_expect.h"

namespace ky {
namespace {

constexpr std::uint32_t kMagenta = 0xFFFF00FF;
constexpr std::uint32_t kNearLight = 0xFFBEBEBE;
constexpr std::uint32_t kHalfLight = 0x80C0C0C0;

// width × height of background, with the given pixels set.
struct Dot {
  int x;
  int y;
  std::uint32_t argb;
};
std::vector<std::uint32_t> canvas(int width, int height, std::uint32_t background,
                                  const std::vector<Dot>& dots) {
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width * height), background);
  for (const Dot& d : dots) argb[static_cast<std::size_t>(d.y * width + d.x)] = d.argb;
  return argb;
}

TEST(ColourCensus, CountsEachColourWithItsFirstPixelAndSprite) {
  // 16 wide, three sprites of 16: a near miss first met in sprite 2, a translucent shade, black.
  const Picture picture = test::fromColours(16, 48,
                                            canvas(16, 48, kMagenta,
                                                   {{3, 17, kNearLight},
                                                    {9, 40, kNearLight},
                                                    {0, 20, kNearLight},
                                                    {5, 2, kHalfLight},
                                                    {1, 1, test::kArgbBlack},
                                                    {2, 1, test::kArgbBlack},
                                                    {15, 47, 0x00123456}}));
  const ColourCensus census = takeCensus(picture, SpriteSize::Small);
  EXPECT_TRUE(census.anyVisible);
  const std::vector<ColourCount> expected = {
      {kMagenta, 16 * 48 - 7, 0, 0, 1}, {kNearLight, 3, 3, 17, 2}, {test::kArgbBlack, 2, 1, 1, 1},
      {kHalfLight, 1, 5, 2, 1},         {0, 1, 15, 47, 3},
  };
  EXPECT_EQ(census.colours, expected);
  // The same picture in 32×32 mode: sprite numbers follow the edge.
  EXPECT_EQ(takeCensus(picture, SpriteSize::Large).colours[1].sprite, 1);
}

TEST(ColourCensus, ReadsOnlyTheColumnsAConversionReads) {
  const Picture picture = test::fromColours(
      20, 16, canvas(20, 16, kMagenta, {{16, 0, test::kArgbWhite}, {19, 3, kNearLight}}));
  const ColourCensus census = takeCensus(picture, SpriteSize::Small);
  EXPECT_FALSE(census.anyVisible);
  EXPECT_EQ(census.colours, (std::vector<ColourCount>{{kMagenta, 16 * 16, 0, 0, 1}}));
  EXPECT_EQ(warningCensus(picture, SpriteSize::Small).colours, std::vector<ColourCount>{});
  EXPECT_TRUE(takeCensus(picture, SpriteSize::Large).anyVisible);
}

// The warnings see exactly what the whole census sees, palette overflowed or not.
TEST(ColourCensus, WarningCensusIsTheWholeOneFiltered) {
  std::vector<std::uint32_t> many;  // past the palette: near misses only among folded colours
  for (std::uint32_t i = 0; i < 300; ++i)  // far from every shade: red or blue at 255, the other 0
    many.push_back(i < 256 ? 0xFFFF0000u | (i << 8) : 0xFF0000FFu | ((i - 256) << 8));
  for (int i = 0; i < 40; ++i) many.push_back(i % 2 == 0 ? 0xFFFFFFF0u : 0x20000000u);
  many.push_back(test::kArgbDarkGray);
  many.resize(32 * 12, 0xFF7F7F7Fu);
  // Many pixels of a few such colours, in widths that leave pieces of words at the ends.
  const auto sprinkled = [](int width, int height) {
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(width * height), kMagenta);
    for (std::size_t i = 0; i < argb.size(); ++i) {
      if (i % 3 == 0) argb[i] = kNearLight;
      if (i % 7 == 1) argb[i] = kHalfLight;
      if (i % 11 == 2) argb[i] = test::kArgbBlack;
    }
    return test::fromColours(width, height, argb);
  };
  const std::vector<Picture> pictures = {
      test::fromColours(32, 12, many),
      sprinkled(16, 2048),
      sprinkled(13, 1500),
      sprinkled(21, 700),
      test::fromColours(16, 32,
                        canvas(16, 32, kMagenta, {{4, 30, 0xFF8A8A8A}, {4, 4, kHalfLight}})),
      test::fromColours(16, 32, canvas(16, 32, test::kArgbWhite, {})),
      test::fromColours(16, 32, canvas(16, 32, kMagenta, {})),
  };
  ASSERT_TRUE(pictures[0].hasExactColours());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const ColourCensus whole = takeCensus(pictures[i], SpriteSize::Small);
    ColourCensus filtered = whole;
    std::erase_if(filtered.colours,
                  [](const ColourCount& c) { return !worthWarning(judgeColour(c.argb).kind); });
    const ColourCensus warned = warningCensus(pictures[i], SpriteSize::Small);
    EXPECT_EQ(warned.colours, filtered.colours) << i;
    EXPECT_EQ(warned.anyVisible, whole.anyVisible) << i;
  }
  EXPECT_EQ(warningCensus(pictures[0], SpriteSize::Small).colours.size(), 3u);
  EXPECT_FALSE(warningCensus(pictures.back(), SpriteSize::Small).anyVisible);
}

// Every entry but the shades' reads as nothing visible, wherever the one shade pixel lies.
TEST(ColourCensus, AnyVisibleFindsTheOneShadePixel) {
  std::vector<std::uint32_t> others;  // 250 colours far from the shades: entries 2 to 254
  for (std::uint32_t i = 0; i < 250; ++i) others.push_back(0xFFFF0000u | (i << 8));
  const int width = 16;
  const int height = 32;
  const auto background = [&](int i) {
    return others[static_cast<std::size_t>(i) % others.size()];
  };
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width * height));
  for (int i = 0; i < width * height; ++i) argb[static_cast<std::size_t>(i)] = background(i);
  EXPECT_FALSE(warningCensus(test::fromColours(width, height, argb), SpriteSize::Small).anyVisible);
  for (const std::uint32_t shade :
       {test::kArgbWhite, test::kArgbLightGray, test::kArgbDarkGray, test::kArgbBlack}) {
    for (const int at : {0, 7, 8, 13, 260, width * height - 1}) {
      std::vector<std::uint32_t> one = argb;
      one[static_cast<std::size_t>(at)] = shade;
      EXPECT_TRUE(
          warningCensus(test::fromColours(width, height, one), SpriteSize::Small).anyVisible)
          << std::hex << shade << std::dec << " at " << at;
    }
  }
}

// What the bitmap decoder hands the census: a shade's colour with its alpha, alpha 0 as none.
TEST(ColourCensus, TranslucentShadesKeepTheirColourThroughTheDecoder) {
  test::TestImage image;
  image.width = 16;
  image.height = 16;
  image.argb =
      canvas(16, 16, 0x00FF00FF,
             {{0, 0, kHalfLight}, {1, 0, 0xFE000000}, {2, 0, 0x00C0C0C0}, {3, 0, kNearLight}});
  test::BmpSpec shape;
  shape.header = test::BmpHeader::V5;
  shape.bitsPerPixel = 32;
  shape.compression = test::BmpCompression::Bitfields;
  shape.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  const Picture picture = decodeBmp(test::makeBmp(image, shape));
  EXPECT_EQ(warningCensus(picture, SpriteSize::Small).colours,
            (std::vector<ColourCount>{
                {kHalfLight, 1, 0, 0, 1}, {0xFE000000, 1, 1, 0, 1}, {kNearLight, 1, 3, 0, 1}}));
}

}  // namespace
}  // namespace ky
