#include "picture/formats/banded_decoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "picture/formats/bmp_decoder.h"
#include "picture/model/picture_error.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/picture/picture_expect.h"

namespace ky {
namespace {

using Bytes = std::vector<std::uint8_t>;

test::BmpSpec depth(int bitsPerPixel, bool topDown = false) {
  test::BmpSpec s;
  s.bitsPerPixel = bitsPerPixel;
  s.topDown = topDown;
  return s;
}

// Each band of rows meets the colours in another order: band k starts with colour k.
test::TestImage rotatingColours(int width, int height, const std::vector<std::uint32_t>& colours) {
  test::TestImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto shift = static_cast<std::size_t>(y / 3 + x / 2);
      image.argb.push_back(colours[shift % colours.size()]);
    }
  }
  return image;
}

// 300 colours that are no shade, scattered so that each band alone holds fewer than the palette.
std::vector<std::uint32_t> manyColours() {
  std::vector<std::uint32_t> colours = test::shadesAndOthers();
  for (std::uint32_t i = 0; i < 300; ++i) colours.push_back(0xFF000001u | i << 8);
  return colours;
}

struct BandCase {
  const char* name;
  test::BmpSpec shape;
  test::TestImage image;
  friend void PrintTo(const BandCase& c, std::ostream* out) { *out << c.name; }
};

std::vector<BandCase> bandCases() {
  const auto others = test::shadesAndOthers();
  const auto pure = test::pureColours();
  test::BmpSpec bitfields = depth(16);
  bitfields.compression = test::BmpCompression::Bitfields;
  bitfields.masks = {0xF800, 0x7E0, 0x1F, 0};
  return {
      {"1_bit", depth(1), rotatingColours(19, 41, {test::kArgbWhite, test::kArgbBlack})},
      {"4_bits", depth(4), rotatingColours(19, 41, others)},
      {"8_bits", depth(8), rotatingColours(19, 41, others)},
      {"8_bits_top_down", depth(8, true), rotatingColours(19, 41, others)},
      {"16_bits_565", bitfields, rotatingColours(19, 41, pure)},
      {"24_bits", depth(24), rotatingColours(19, 41, others)},
      {"24_bits_top_down", depth(24, true), rotatingColours(19, 41, others)},
      {"32_bits", depth(32), rotatingColours(19, 41, others)},
      {"24_bits_past_the_palette", depth(24), rotatingColours(16, 64, manyColours())},
      {"one_column", depth(24), rotatingColours(1, 97, others)},
  };
}

class BandedDecoding : public ::testing::TestWithParam<BandCase> {};

// Bands, remapped colours and the fall back to one pass: the same picture bit for bit.
TEST_P(BandedDecoding, GivesThePictureOfOnePass) {
  const BandCase& c = GetParam();
  const Bytes file = test::makeBmp(c.image, c.shape);
  const Picture whole = decodeBmp(file);
  ASSERT_TRUE(test::samePixels(whole, c.image));
  for (const DecodeOptions options :
       {DecodeOptions{2, 1}, DecodeOptions{4, 7}, DecodeOptions{16, 1}, DecodeOptions{3, 100}}) {
    SCOPED_TRACE(std::to_string(options.threads) + " threads, bands of " +
                 std::to_string(options.bandPixels) + " pixels");
    EXPECT_EQ(decodeBmp(file, options), whole);
  }
}

INSTANTIATE_TEST_SUITE_P(Sheets, BandedDecoding, ::testing::ValuesIn(bandCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// An index past the palette in a late band is the same refusal as in one pass.
TEST(BandedDecoding, ReportsTheFirstFaultLikeOnePass) {
  constexpr int kWidth = 8;
  constexpr int kHeight = 40;
  test::BmpSpec s = depth(8);
  s.palette = {test::kArgbWhite, test::kArgbBlack};
  Bytes rows(static_cast<std::size_t>(kWidth * kHeight), 1);
  rows[rows.size() - 3] = 9;  // file row 0 is the bottom row: the last band
  rows[2 * kWidth + 5] = 7;
  const Bytes file = test::makeBmpWithData(kWidth, kHeight, s, rows);
  std::string once;
  try {
    decodeBmp(file);
  } catch (const PictureError& e) {
    once = e.what();
  }
  ASSERT_NE(once.find("index de palette 9"), std::string::npos) << once;
  try {
    decodeBmp(file, {4, 1});
    ADD_FAILURE() << "decoded";
  } catch (const PictureError& e) {
    EXPECT_EQ(e.what(), once);
  }
}

// Bands start only where they pay, and then cover every row exactly once.
TEST(BandedDecoding, SplitsOnlyLargeEnoughPicturesAndCoversEveryRow) {
  const struct {
    int threads;
    int height;
    std::int64_t bandPixels;
    bool banded;
  } cases[] = {{1, 100, 1, false}, {8, 100, 600, false}, {8, 100, 500, true},
               {3, 100, 1, true},  {15, 7, 1, true},     {2, 1, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, height " + std::to_string(c.height));
    PictureBuilder builder(10, c.height);
    std::vector<std::atomic<int>> decoded(static_cast<std::size_t>(c.height));
    const bool banded = decodeInBands(builder, {c.threads, c.bandPixels}, [&](BandBuilder& band) {
      for (int y = band.first(); y < band.end(); ++y) decoded[static_cast<std::size_t>(y)]++;
    });
    EXPECT_EQ(banded, c.banded);
    for (int y = 0; banded && y < c.height; ++y)
      EXPECT_EQ(decoded[static_cast<std::size_t>(y)].load(), 1) << "row " << y;
  }
}

}  // namespace
}  // namespace ky
