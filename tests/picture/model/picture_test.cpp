#include "picture/model/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "picture/formats/bmp_decoder.h"
#include "picture/model/picture_builder.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/picture/picture_expect.h"

namespace ky {
namespace {

using test::fromColours;

// point(), classifyRow() and argbRow() against the colours, pixel by pixel.
::testing::AssertionResult readsExactly(const Picture& picture,
                                        const std::vector<std::uint32_t>& argb) {
  std::vector<PixelClass> classes(static_cast<std::size_t>(picture.width()));
  for (int y = 0; y < picture.height(); ++y) {
    picture.classifyRow(y, picture.width(), classes.data());
    const std::uint32_t* exact = picture.argbRow(y);
    for (int x = 0; x < picture.width(); ++x) {
      const std::uint32_t want = argb[static_cast<std::size_t>(y * picture.width() + x)];
      const std::uint32_t shown =
          exact != nullptr ? exact[x] : picture.argbPalette()[picture.row(y)[x]];
      const bool sameShown = (want >> 24) == 0 ? shown == 0 : shown == want;
      if (picture.point(x, y) != test::engineValue(want) || !sameShown ||
          classes[static_cast<std::size_t>(x)] != classifyPixel(test::engineValue(want))) {
        std::ostringstream what;
        what << "pixel (" << x << ", " << y << ") of 0x" << std::hex << want << ": point 0x"
             << picture.point(x, y) << ", shown 0x" << shown;
        return ::testing::AssertionFailure() << what.str();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Picture, EmptyPictureIsAllOutside) {
  const Picture picture;
  EXPECT_TRUE(picture.isNull());
  EXPECT_EQ(picture.point(0, 0), kOutside);
  EXPECT_EQ(picture.argbPalette().size(), static_cast<std::size_t>(Picture::kPaletteSize));
  PixelClass out[3] = {PixelClass::Black, PixelClass::Black, PixelClass::Black};
  picture.classifyRow(0, 3, out);
  for (PixelClass c : out) EXPECT_EQ(c, PixelClass::Transparent);
}

TEST(Picture, PointsOutsideAreMinusOne) {
  const Picture picture = fromColours(
      2, 2, {test::kArgbBlack, test::kArgbWhite, test::kArgbLightGray, test::kArgbDarkGray});
  EXPECT_EQ(picture.point(0, 0), kBlack);
  EXPECT_EQ(picture.point(1, 0), kWhite);
  EXPECT_EQ(picture.point(0, 1), kLightGray);
  EXPECT_EQ(picture.point(1, 1), kDarkGray);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {2, 2}, {-1, -1}}) {
    EXPECT_EQ(picture.point(x, y), kOutside) << x << ", " << y;
  }
}

TEST(Picture, ClassifyRowAgreesWithPointEverywhere) {
  const test::TestImage image = test::sampleImage(7, 3, test::shadesAndOthers());
  std::vector<std::uint32_t> argb = image.argb;
  argb[3] = 0x80FFFFFF;  // translucent white
  argb[4] = 0x00000000;
  const Picture picture = fromColours(7, 3, argb);
  for (int y = -1; y <= 3; ++y) {
    for (int n : {0, 1, 7, 16, 32}) {
      std::vector<PixelClass> row(static_cast<std::size_t>(n) + 1, PixelClass::Black);
      picture.classifyRow(y, n, row.data());
      for (int x = 0; x < n; ++x) {
        EXPECT_EQ(row[static_cast<std::size_t>(x)], classifyPixel(picture.point(x, y)))
            << x << ", " << y << " n=" << n;
      }
      EXPECT_EQ(row.back(), PixelClass::Black) << "wrote past n";
    }
  }
}

TEST(PictureBuilder, FixedEntriesAndFirstAppearanceOrder) {
  const Picture picture =
      fromColours(4, 1, {0xFF112233, test::kArgbDarkGray, 0x00ABCDEF, 0xFF445566});
  const auto& palette = picture.argbPalette();
  EXPECT_EQ(palette[0] >> 24, 0u);
  // A shade's entry is its class; the other colours fill 2, 4, 6, then 8 and up.
  EXPECT_EQ(palette[1], test::kArgbWhite);
  EXPECT_EQ(palette[3], test::kArgbDarkGray);
  EXPECT_EQ(palette[5], test::kArgbLightGray);
  EXPECT_EQ(palette[7], test::kArgbBlack);
  EXPECT_EQ(palette[2], 0xFF112233u);
  EXPECT_EQ(palette[4], 0xFF445566u);
  EXPECT_EQ(picture.paletteCount(), 7);
  const std::uint8_t* row = picture.row(0);
  EXPECT_EQ(std::vector<int>(row, row + 4), (std::vector<int>{2, 3, 0, 4}));
  EXPECT_EQ(picture.point(2, 0), Picture::kTranslucent);
}

// 300 colours that are no shade (blue 1), the four shades, a translucent white and an alpha 0
// with colour bits, for 16 × 20 pixels: shades come before and after the overflow.
std::vector<std::uint32_t> manyColours() {
  std::vector<std::uint32_t> argb;
  for (std::uint32_t i = 0; i < 300; ++i) argb.push_back(0xFF000001u | i << 8);
  for (std::uint32_t shade :
       {test::kArgbWhite, test::kArgbLightGray, test::kArgbDarkGray, test::kArgbBlack}) {
    argb.insert(argb.begin() + 7, shade);
    argb.push_back(shade);
  }
  argb.push_back(0x80FFFFFF);
  argb.push_back(0x00ABCDEF);
  while (argb.size() < 16 * 20) argb.push_back(argb[argb.size() % 300]);
  return argb;
}

// Blocks of rows, spans and whole rows against point(), with every palette entry met at many
// columns (so at every place in a 16- or 8-pixel step): blocks that start or end past the kept
// columns or outside the picture, a grid's cells of 16 and 32 when every column is kept, and
// empty ones.
TEST(Picture, ClassifyBlockAgreesWithPoint) {
  const std::vector<std::uint32_t> colours = manyColours();
  constexpr int kWidth = 72;
  constexpr int kHeight = 24;
  std::vector<std::uint32_t> argb;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      argb.push_back(colours[static_cast<std::size_t>(y * 7 + x * 13) % colours.size()]);
  struct Block {
    int x0, y0, rows, n;
  };
  for (const int columns : {Picture::kKeptColumns, kWidth}) {
    const Picture picture = fromColours(kWidth, kHeight, argb, false, columns);
    ASSERT_TRUE(picture.hasExactColours());
    for (const Block b : {Block{0, 0, kHeight, 32},
                          {0, 0, kHeight, 16},
                          {16, 3, 16, 16},
                          {32, 2, 20, 32},
                          {40, 0, 8, 32},
                          {8, -2, 5, 24},
                          {25, 20, 8, 16},
                          {31, 0, 2, 9},
                          {32, 0, 1, 8},
                          {-3, 0, 2, 8},
                          {0, kHeight, 2, 16},
                          {5, 1, 3, 0},
                          {3, 1, 1, 29},
                          {0, 0, 3, kWidth}}) {
      std::vector<PixelClass> out(static_cast<std::size_t>(b.rows * b.n) + 1, PixelClass::Black);
      picture.classifyBlock(b.x0, b.y0, b.rows, b.n, out.data());
      std::vector<PixelClass> span(static_cast<std::size_t>(b.n) + 1, PixelClass::Black);
      for (int r = 0; r < b.rows; ++r) {
        picture.classifySpan(b.x0, b.y0 + r, b.n, span.data());
        for (int x = 0; x < b.n; ++x) {
          const PixelClass want = classifyPixel(picture.point(b.x0 + x, b.y0 + r));
          EXPECT_EQ(out[static_cast<std::size_t>(r * b.n + x)], want)
              << columns << " columns, block at (" << b.x0 << ", " << b.y0 << "): (" << b.x0 + x
              << ", " << b.y0 + r << ")";
          EXPECT_EQ(span[static_cast<std::size_t>(x)], want)
              << columns << " columns, span (" << b.x0 + x << ", " << b.y0 + r << ")";
        }
        EXPECT_EQ(span.back(), PixelClass::Black) << "span wrote past n";
      }
      EXPECT_EQ(out.back(), PixelClass::Black) << "block wrote past its rows";
    }
  }
}

TEST(PictureBuilder, ColoursPastAFullPaletteAreKeptExactly) {
  const std::vector<std::uint32_t> argb = manyColours();
  for (bool bottomUp : {false, true}) {
    SCOPED_TRACE(bottomUp ? "rows bottom-up" : "rows top-down");
    const Picture picture = fromColours(16, 20, argb, bottomUp);
    EXPECT_EQ(picture.paletteCount(), Picture::kPaletteSize);
    ASSERT_TRUE(picture.hasExactColours());
    EXPECT_TRUE(readsExactly(picture, argb));
    // The shades keep their fixed entries, so classifying still needs the indices only.
    for (std::size_t i = 0; i < 16 * 20; ++i) {
      if (classifyPixel(test::engineValue(argb[i])) == PixelClass::Transparent) continue;
      const int index = picture.row(0)[i];
      EXPECT_EQ(index, static_cast<int>(classifyPixel(test::engineValue(argb[i])))) << i;
    }
    EXPECT_TRUE(fromColours(16, 20, argb, bottomUp) == picture);
  }
}

// Through the decoder: each way of reading pixels keeps colours past the palette. Paletted files
// hold at most 256 colours, which with the five fixed entries still overflow.
TEST(PictureBuilder, DecodedColoursPastAFullPaletteAreKeptExactly) {
  std::vector<std::uint32_t> many = manyColours();
  for (std::uint32_t& c : many) c |= 0xFF000000u;  // no alpha in these files
  // 252 colours that are no shade and the four shades.
  std::vector<std::uint32_t> paletted(many.begin(), many.begin() + 256);
  paletted.resize(16 * 20, test::kArgbBlack);
  const struct {
    const char* name;
    int bitsPerPixel;
    test::BmpCompression compression;
    bool topDown;
    const std::vector<std::uint32_t>* colours;
  } cases[] = {
      {"24 bits", 24, test::BmpCompression::None, false, &many},
      {"24 bits top-down", 24, test::BmpCompression::None, true, &many},
      {"32 bits", 32, test::BmpCompression::None, false, &many},
      {"8 bits", 8, test::BmpCompression::None, false, &paletted},
      {"RLE8", 8, test::BmpCompression::Rle, false, &paletted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::BmpSpec shape;
    shape.bitsPerPixel = c.bitsPerPixel;
    shape.compression = c.compression;
    shape.topDown = c.topDown;
    const test::TestImage image{16, 20, *c.colours};
    const Picture picture = decodeBmp(test::makeBmp(image, shape));
    ASSERT_TRUE(picture.hasExactColours());
    EXPECT_TRUE(readsExactly(picture, image.argb));
  }
}

TEST(PictureBuilder, FewColoursKeepOnlyIndices) {
  const test::TestImage image = test::sampleImage(7, 3, test::shadesAndOthers());
  const Picture picture = fromColours(7, 3, image.argb);
  EXPECT_FALSE(picture.hasExactColours());
  EXPECT_EQ(picture.argbRow(0), nullptr);
  EXPECT_TRUE(readsExactly(picture, image.argb));
}

// Same indices and palette, different colours past the palette: not the same picture.
TEST(PictureBuilder, EqualityLooksAtExactColours) {
  std::vector<std::uint32_t> argb = manyColours();
  const Picture picture = fromColours(16, 20, argb);
  std::uint32_t& last = argb[303];  // the 300th colour that is no shade: past the palette
  ASSERT_EQ(last, 0xFF000001u | 299u << 8);
  last ^= 0x02u;  // blue 3: no other colour has it
  const Picture other = fromColours(16, 20, argb);
  EXPECT_EQ(other.argbPalette(), picture.argbPalette());
  EXPECT_TRUE(std::equal(picture.row(0), picture.row(0) + 16 * 20, other.row(0)));
  EXPECT_FALSE(other == picture);
}

}  // namespace
}  // namespace ky
