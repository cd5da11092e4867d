#include "picture/reverse/reverse_text.h"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "picture/formats/bmp_decoder.h"
#include "picture/reverse/sprite_bitmap_writer.h"
#include "tests/picture/bmp_fixture.h"

namespace ky {
namespace {

using test::TestImage;

Picture decode(const std::string& bytes) {
  return decodeBmp(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string convert(const PixelSource& source, const ConvertSettings& settings) {
  ConversionObserver quiet;
  return convertSheet(source, countSprites(source, settings.size), settings, quiet);
}

// Random pixels of the four shades and of colours that are none of them.
TestImage randomImage(int edge, int count, unsigned seed) {
  const std::vector<std::uint32_t> colours = test::shadesAndOthers();
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, colours.size() - 1);
  TestImage image{edge, edge * count, {}};
  for (int i = 0; i < image.width * image.height; ++i) image.argb.push_back(colours[pick(random)]);
  return image;
}

// Planes whose rows hold every pixel class, mask-less shades included, in many rows.
SpritePlanes everyClass(TextLayout layout, int rows) {
  std::vector<RowBits> bits;
  const int edge = ky::edge(layoutSize(layout));
  std::mt19937 random(7);
  for (int y = 0; y < rows; ++y) {
    const auto word = [&] { return static_cast<std::uint32_t>(random()) >> (32 - edge); };
    bits.push_back({edge, word(), word(), word()});
  }
  return SpritePlanes(layout, std::move(bits));
}

class Pieces final : public TextSink {
 public:
  void write(std::string_view piece) override {
    bytes.append(piece);
    ++count;
  }
  std::string bytes;
  int count = 0;
};

TEST(SpriteBitmap, ReadsBackThroughTheDecoderPixelForPixel) {
  for (const TextLayout layout : {TextLayout::Sprite16Masked, TextLayout::Graphlib}) {
    // Enough rows to need more than one piece.
    const SpritePlanes planes = everyClass(layout, 32 * 160);
    const std::string bytes = spriteBitmap(planes);
    EXPECT_EQ(bytes.size(), spriteBitmapSize(planes));
    Pieces pieces;
    writeSpriteBitmap(planes, pieces);
    EXPECT_EQ(pieces.bytes, bytes);
    EXPECT_GT(pieces.count, 2);

    const Picture picture = decode(bytes);
    ASSERT_EQ(picture.width(), planes.width());
    ASSERT_EQ(picture.height(), planes.height());
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        ASSERT_EQ(picture.point(x, y), planes.point(x, y)) << x << "," << y;
  }
}

TEST(SpriteBitmap, BandsOnThreadsGiveTheBytesOfOneThread) {
  for (const TextLayout layout : {TextLayout::Sprite16Masked, TextLayout::Genlib}) {
    // Enough rows for every thread to have bands, in parts of uneven lengths as a threaded read
    // leaves them, one of them empty.
    const SpritePlanes whole = everyClass(layout, 32 * 2000);
    const std::string bytes = spriteBitmap(whole);
    std::vector<std::vector<RowBits>> parts(1);
    for (std::size_t y = 0; y < whole.rowCount(); ++y) {
      if (y % 9001 == 0 || y == 77) parts.emplace_back();
      parts.back().push_back(whole.row(static_cast<int>(y)));
    }
    const SpritePlanes inParts(layout, std::move(parts));
    for (const int threads : {1, 2, 7}) {
      Pieces pieces;
      writeSpriteBitmap(inParts, threads, pieces);
      EXPECT_TRUE(pieces.bytes == bytes) << threads << " threads";
    }
  }
}

TEST(SpriteBitmap, PaletteIsTheShadesAndMagenta) {
  std::vector<RowBits> rows(16, RowBits{16, 0x7FFF, 0x3000, 0x5000});
  const Picture picture = decode(spriteBitmap(SpritePlanes(TextLayout::Sprite16Masked, rows)));
  EXPECT_EQ(picture.point(0, 0), 0xFF00FF);
  EXPECT_EQ(picture.point(1, 0), kLightGray);
  EXPECT_EQ(picture.point(2, 0), kDarkGray);
  EXPECT_EQ(picture.point(3, 0), kBlack);
  EXPECT_EQ(picture.point(4, 0), kWhite);
}

struct Layout {
  const char* name;
  SpriteSize size;
  bool masked;
  TargetFormat format;
  bool hasMask;
};

class Reverse : public ::testing::TestWithParam<Layout> {};

TEST_P(Reverse, PictureTextPictureTextIsTheSameText) {
  const Layout& l = GetParam();
  const int edge = ky::edge(l.size);
  for (unsigned seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    test::BmpSpec shape;
    const std::vector<std::uint8_t> file = test::makeBmp(randomImage(edge, 4, seed), shape);
    const Picture sheet = decodeBmp(file);
    ConvertSettings settings;
    settings.size = l.size;
    settings.masked = l.masked;
    settings.format = l.format;
    settings.sizeLines = seed != 2;
    settings.generalName = seed == 3 ? "" : "ship";
    settings.comment = seed == 1 ? "vaisseau" : "";
    const std::string text = convert(sheet, settings);

    const Picture back = decode(reverseText(text, {}));
    EXPECT_EQ(convert(back, settings), text);
    ASSERT_EQ(back.height(), sheet.height());
    for (int y = 0; y < sheet.height(); ++y) {
      for (int x = 0; x < edge; ++x) {
        PixelClass expected = classifyPixel(sheet.point(x, y));
        if (!l.hasMask && expected == PixelClass::Transparent) expected = PixelClass::White;
        ASSERT_EQ(classifyPixel(back.point(x, y)), expected) << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllLayouts, Reverse,
    ::testing::Values(Layout{"Masked16", SpriteSize::Small, true, TargetFormat::Graphlib, true},
                      Layout{"Unmasked16", SpriteSize::Small, false, TargetFormat::Graphlib, false},
                      Layout{"Graphlib", SpriteSize::Large, false, TargetFormat::Graphlib, true},
                      Layout{"Genlib", SpriteSize::Large, false, TargetFormat::Genlib, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Reverse, ThreadsGiveTheBitmapOfOneThread) {
  // Text enough for the threads to start (about 1 MiB).
  ConvertSettings settings;
  settings.masked = true;
  const std::string text =
      convert(decodeBmp(test::makeBmp(randomImage(16, 1600, 5), {})), settings);
  const std::string one = reverseText(text, {});
  for (const int threads : {2, 5}) {
    Pieces pieces;
    reverseText(text, {}, threads, pieces);
    EXPECT_TRUE(pieces.bytes == one) << threads << " threads";
  }
  // A fault near the end: the same line as one thread, nothing written.
  const std::string faulty = text + " dc.w\t%1,%0\n";
  int line = 0;
  try {
    reverseText(faulty, {});
  } catch (const SpriteTextError& e) {
    line = e.line();
  }
  ASSERT_GT(line, 1000);
  Pieces pieces;
  try {
    reverseText(faulty, {}, 4, pieces);
    ADD_FAILURE() << "read without error";
  } catch (const SpriteTextError& e) {
    EXPECT_EQ(e.line(), line);
  }
  EXPECT_EQ(pieces.count, 0);
}

TEST(Reverse, RefusedTextWritesNothing) {
  Pieces pieces;
  EXPECT_THROW(reverseText(" dc.w 1,2\n dc.w 1,2,3\n", {}, pieces), SpriteTextError);
  EXPECT_EQ(pieces.count, 0);
}

}  // namespace
}  // namespace ky
