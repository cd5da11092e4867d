/*
 * Builds BMP files in memory, decodes them with decodeBmp, and compares the resulting Picture with
 * the pixels the file was made from. Tables of named cases feed the TEST_P bodies, and the other
 * tests build their input inline. Whole images are encoded by test::makeBmp from a TestImage and a
 * BmpSpec, while raw pixel data and RLE streams go in through test::makeBmpWithData; damaged files
 * are good ones patched or cut afterwards. Refusals must arrive as PictureError with the exact
 * French text. Several tests decode a second time with two threads and the smallest bands, and
 * require an equal Picture.
 */
#include "picture/formats/bmp_decoder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "picture/model/picture_error.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/picture/picture_expect.h"

namespace ky {
namespace {

using test::BmpCompression;
using test::BmpHeader;
using test::BmpMasks;
using test::BmpSpec;
using test::TestImage;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kNone = 0x00000000;  // a pixel the file leaves undefined

// ---------------------------------------------------------------------------------------------
// Every variant read back pixel for pixel.

struct Variant {
  const char* name;
  // Handed to makeBmp unchanged, so it alone fixes the header, depth, compression, masks and row
  // order of the test file.
  BmpSpec shape;
  // Must be colours the shape stores without loss, because decoded pixels are compared exactly.
  std::vector<std::uint32_t> colours;
};

// Two colours, as many as a 1-bit index can tell apart.
std::vector<std::uint32_t> blackWhite() {
  return {test::kArgbWhite, test::kArgbBlack};
}
// Four colours, as many as a 2-bit index can tell apart.
std::vector<std::uint32_t> shades() {
  return {test::kArgbWhite, test::kArgbLightGray, test::kArgbDarkGray, test::kArgbBlack};
}

// The palette is not a parameter: callers that supply their own pixel data set it on the returned
// spec before building the file.
BmpSpec shape(BmpHeader header, int bpp, BmpCompression c = BmpCompression::None,
              BmpMasks masks = {}, bool topDown = false) {
  BmpSpec s;
  s.header = header;
  s.bitsPerPixel = bpp;
  s.compression = c;
  s.masks = masks;
  s.topDown = topDown;
  return s;
}

// Masks are listed red, green, blue, alpha.
constexpr BmpMasks kArgb8888{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
// The same colour bits as kArgb8888, but the top byte belongs to no channel, so pixels must read
// as opaque.
constexpr BmpMasks kRgb888{0xFF0000, 0xFF00, 0xFF, 0};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<Variant>& variants() {
  using enum BmpHeader;
  using C = BmpCompression;
  const auto others = test::shadesAndOthers();
  // The 16-bit rows take these colours because narrow channels cannot hold every level. Light gray
  // is 192, and the nearest five-bit levels are 23 of 31, which reads 189, and 24 of 31, which
  // reads 197, so an exact comparison would fail.
  const auto pure = test::pureColours();
  // Names become part of test names, so they must be unique and hold only letters, digits and
  // underscores. Mask widths follow from the bits: {0x800, 0x7FC, 0x3, 0} is one bit of red, nine
  // of green and two of blue.
  static const std::vector<Variant> table = {
      {"core_1", shape(Core, 1), blackWhite()},
      {"core_4", shape(Core, 4), others},
      {"core_8", shape(Core, 8), others},
      {"core_24", shape(Core, 24), others},
      {"os2_1", shape(Os2, 1), blackWhite()},
      {"os2_4", shape(Os2, 4), others},
      {"os2_8", shape(Os2, 8), others},
      {"os2_24", shape(Os2, 24), others},
      {"os2_rle4", shape(Os2, 4, C::Rle), others},
      {"os2_rle8", shape(Os2, 8, C::Rle), others},
      {"info_1", shape(Info, 1), blackWhite()},
      {"info_2", shape(Info, 2), shades()},
      {"info_4", shape(Info, 4), others},
      {"info_8", shape(Info, 8), others},
      {"info_8_top_down", shape(Info, 8, C::None, {}, true), others},
      {"info_rle4", shape(Info, 4, C::Rle), others},
      {"info_rle8", shape(Info, 8, C::Rle), others},
      {"info_16_555", shape(Info, 16), pure},
      {"info_24", shape(Info, 24), others},
      {"info_24_top_down", shape(Info, 24, C::None, {}, true), others},
      {"info_32", shape(Info, 32), others},
      {"info_32_top_down", shape(Info, 32, C::None, {}, true), others},
      {"bitfields_16_565", shape(Info, 16, C::Bitfields, {0xF800, 0x7E0, 0x1F, 0}), pure},
      {"bitfields_16_555", shape(Info, 16, C::Bitfields, {0x7C00, 0x3E0, 0x1F, 0}), pure},
      {"bitfields_16_444", shape(Info, 16, C::Bitfields, {0xF00, 0xF0, 0xF, 0}), pure},
      {"bitfields_16_1_9_2", shape(Info, 16, C::Bitfields, {0x800, 0x7FC, 0x3, 0}), pure},
      {"bitfields_32_rgb", shape(Info, 32, C::Bitfields, kRgb888), others},
      {"bitfields_32_bgr", shape(Info, 32, C::Bitfields, {0xFF, 0xFF00, 0xFF0000, 0}), others},
      {"bitfields_32_xbgr", shape(Info, 32, C::Bitfields, {0xFF000000, 0xFF0000, 0xFF00, 0}),
       others},
      {"bitfields_32_10_10_10", shape(Info, 32, C::Bitfields, {0x3FF00000, 0xFFC00, 0x3FF, 0}),
       others},
      {"bitfields_32_11_11_10", shape(Info, 32, C::Bitfields, {0xFFE00000, 0x1FFC00, 0x3FF, 0}),
       others},
      {"bitfields_32_16_8_8", shape(Info, 32, C::Bitfields, {0xFFFF0000, 0xFF00, 0xFF, 0}), others},
      {"v2_bitfields_32", shape(V2, 32, C::Bitfields, {0xFF00, 0xFF0000, 0xFF000000, 0}), others},
      {"v3_bitfields_32_no_alpha", shape(V3, 32, C::Bitfields, kRgb888), others},
      {"v4_8", shape(V4, 8), others},
      {"v4_24", shape(V4, 24), others},
      {"v4_bitfields_32", shape(V4, 32, C::Bitfields, kRgb888), others},
      {"v5_8", shape(V5, 8), others},
      {"v5_rle8", shape(V5, 8, C::Rle), others},
      {"v5_bitfields_16_565", shape(V5, 16, C::Bitfields, {0xF800, 0x7E0, 0x1F, 0}), pure},
      {"v5_bitfields_32_opaque_alpha", shape(V5, 32, C::Bitfields, kArgb8888), others},
      // Masks in a header are only read with BITFIELDS: this byte is not alpha.
      {"v5_rgb_32_alpha_mask_ignored", shape(V5, 32, C::None, kArgb8888), others},
      {"alpha_bitfields_32_opaque", shape(Info, 32, C::AlphaBitfields, kArgb8888), others},
  };
  return table;
}

// Three test bodies share this fixture, so a row added to variants() is run at a small width, at a
// width past the kept columns, and at a range of larger ones.
class BmpVariantTest : public ::testing::TestWithParam<Variant> {};

TEST_P(BmpVariantTest, ReadsEveryPixelAndAgainTheSame) {
  const Variant& v = GetParam();
  // A width of 13 exercises row ends. At 8 bits a row is 13 bytes padded to 16, at 24 bits it is
  // 39 padded to 40, and at 1, 2 and 4 bits the last byte is only partly used.
  const TestImage image = test::sampleImage(13, 6, v.colours);
  const Bytes file = test::makeBmp(image, v.shape);
  ASSERT_TRUE(looksLikeBmp(file));
  const Picture picture = decodeBmp(file);
  EXPECT_TRUE(test::samePixels(picture, image));
  // Decoding the same bytes again must give an equal Picture, so nothing from the first call may
  // influence the second.
  EXPECT_EQ(decodeBmp(file), picture);
}

// A picture wider than any sprite keeps only the columns sprites read, decoded as a decode of
// every column has them, in one go or in bands; its width stays the file's.
TEST_P(BmpVariantTest, WidePicturesKeepTheColumnsSpritesRead) {
  const Variant& v = GetParam();
  // 45 is wider than Picture::kKeptColumns, so a decode with default options drops the last
  // columns.
  const TestImage image = test::sampleImage(45, 6, v.colours);
  const Bytes file = test::makeBmp(image, v.shape);
  // The largest int as a limit means every column is kept; keptWidth then stops at the picture's
  // own 45.
  const Picture whole = decodeBmp(file, {.columns = std::numeric_limits<int>::max()});
  EXPECT_EQ(whole.keptWidth(), 45);
  EXPECT_TRUE(test::samePixels(whole, image));
  const Picture kept = decodeBmp(file);
  EXPECT_EQ(kept.width(), 45);
  EXPECT_EQ(kept.keptWidth(), Picture::kKeptColumns);
  EXPECT_TRUE(test::samePixels(kept, image));
  // A dropped column is still inside the picture but has no stored pixel, so it answers
  // kTranslucent. Column 45 lies past the width and answers kOutside instead.
  EXPECT_EQ(kept.point(Picture::kKeptColumns, 0), Picture::kTranslucent);
  EXPECT_EQ(kept.point(45, 0), kOutside);
  // A bandPixels of 1 asks for the smallest bands, so that even six rows can be shared between two
  // threads.
  EXPECT_EQ(decodeBmp(file, {.threads = 2, .bandPixels = 1}), kept);
}

// Rows of a sprite's width, or of any multiple of 8 pixels (a grid's), go two pixels a probe,
// eight to a store: every pixel still its own and true colours interned as one pass from the top
// pixel by pixel would, whatever the width (odd ones too), rows of either order, in one go or in
// bands.
TEST_P(BmpVariantTest, ReadsRowsOfASpritesWidth) {
  const Variant& v = GetParam();
  // 45 and 47 leave 5 and 7 pixels after the last group of eight; the other widths divide by 8
  // exactly.
  for (int width : {8, 16, 24, 32, 40, 45, 47, 48, 1000, 1024}) {
    SCOPED_TRACE(width);
    const TestImage image = test::sampleImage(width, 9, v.colours);
    const Bytes file = test::makeBmp(image, v.shape);
    // The limit equals the width, so no column is dropped even at 1024.
    const Picture picture = decodeBmp(file, {.columns = width});
    EXPECT_TRUE(test::samePixels(picture, image));
    // Files of 24 and 32 bits hold colours, not indices, so the decoder itself hands out palette
    // entries. Comparing whole Pictures with fromColours checks the order of those entries, which
    // a pixel comparison alone could miss.
    if (v.shape.bitsPerPixel >= 24) {
      EXPECT_EQ(picture, test::fromColours(width, 9, image.argb, false, width));
    }
    // Two threads may meet the colours in another order than a pass from the top, yet the result
    // must compare equal.
    EXPECT_EQ(decodeBmp(file, {.threads = 2, .bandPixels = 1, .columns = width}), picture);
  }
}

// The lambda supplies the last part of the test's name, as in
// Variants/BmpVariantTest.ReadsEveryPixelAndAgainTheSame/core_1.
INSTANTIATE_TEST_SUITE_P(Variants, BmpVariantTest, ::testing::ValuesIn(variants()),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Channels of any width scale exactly to 0..255.

struct Scaling {
  const char* name;
  int bpp;
  BmpMasks masks;
  // The pixel as stored, with its channels packed where the masks say.
  std::uint32_t raw;
  // Alpha is in the top byte, and is 0xFF where the masks declare no alpha.
  std::uint32_t argb;
};

class ChannelScalingTest : public ::testing::TestWithParam<Scaling> {};

// A channel of n bits with value v must become v * 255 / (2^n - 1), rounded to nearest. Red 16 of
// 31 gives 131.6, so 132 or 0x84; blue 3 of 31 gives 24.7, so 25 or 0x19.
TEST_P(ChannelScalingTest, ScalesToTheNearestLevel) {
  const Scaling& s = GetParam();
  Bytes data;
  // BMP pixels are stored low byte first: 0xF800 at 16 bits becomes 0x00, 0xF8.
  for (int i = 0; i < s.bpp / 8; ++i) data.push_back(static_cast<std::uint8_t>(s.raw >> (8 * i)));
  // BMP rows are padded to a multiple of four bytes, so a single 16-bit pixel needs two more.
  data.resize(4, 0);
  const Picture picture = decodeBmp(test::makeBmpWithData(
      1, 1, shape(BmpHeader::V5, s.bpp, BmpCompression::Bitfields, s.masks), data));
  // A row holds palette indices, so the colour is found by looking the index up in argbPalette.
  EXPECT_EQ(picture.argbPalette()[picture.row(0)[0]], s.argb);
  // point answers with the engine's pixel value rather than ARGB, so the expected colour is
  // converted before comparing.
  EXPECT_EQ(picture.point(0, 0), test::engineValue(s.argb));
}

constexpr BmpMasks k565{0xF800, 0x7E0, 0x1F, 0};
// Two bits of red, three of green and one of blue; the other ten bits of the pixel belong to no
// channel.
constexpr BmpMasks k231{0x30, 0xE, 0x1, 0};
constexpr BmpMasks k1010102{0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000};
// Red fills the whole pixel. Scaling 0xFFFFFFFF by 255 needs 40 bits, so this catches arithmetic
// done in 32.
constexpr BmpMasks kRed32{0xFFFFFFFF, 0, 0, 0};
// With no blue mask, blue must read 0: raw 0xC0C0 becomes 0xFFC0C000, not light gray.
constexpr BmpMasks k880{0xFF00, 0xFF, 0, 0};

// More of the expected values worked out: ten bits 770 * 255 / 1023 is 191.9, so 0xC0; two-bit
// alpha 2 * 255 / 3 is 170, or 0xAA; three bits 3 * 255 / 7 is 109.3, so 0x6D. Half of 32 bits
// comes to just over 127.5 and so rounds up to 0x80.
INSTANTIATE_TEST_SUITE_P(
    Channels, ChannelScalingTest,
    ::testing::Values(Scaling{"full_5_bits_is_255", 16, k565, 0xF800, 0xFFFF0000},
                      Scaling{"full_6_bits_is_255", 16, k565, 0x07E0, 0xFF00FF00},
                      Scaling{"red_16_of_31", 16, k565, 16 << 11, 0xFF840000},
                      Scaling{"green_32_of_63", 16, k565, 32 << 5, 0xFF008200},
                      Scaling{"blue_3_of_31", 16, k565, 3, 0xFF000019},
                      Scaling{"blue_7_of_31", 16, k565, 7, 0xFF00003A},
                      Scaling{"two_bits_1_of_3", 16, k231, 0x10, 0xFF550000},
                      Scaling{"three_bits_3_of_7", 16, k231, 0x6, 0xFF006D00},
                      Scaling{"one_bit", 16, k231, 0x1, 0xFF0000FF},
                      Scaling{"no_blue_channel_light_gray_less_blue", 16, k880, 0xC0C0, 0xFFC0C000},
                      Scaling{"ten_bits_770_is_192", 32, k1010102,
                              0xC0000000u | 770u << 20 | 770u << 10 | 770, 0xFFC0C0C0},
                      Scaling{"two_bit_alpha_2_of_3_translucent", 32, k1010102,
                              0x80000000u | 0x3FFu << 20, 0xAAFF0000},
                      Scaling{"thirty_two_bits_full", 32, kRed32, 0xFFFFFFFF, 0xFFFF0000},
                      Scaling{"thirty_two_bits_half", 32, kRed32, 0x80000000, 0xFF800000}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Alpha counts only where the file declares it; a pixel not fully opaque is never a shade.

struct AlphaCase {
  const char* name;
  BmpSpec shape;
  // Alpha levels, like the colours, must be ones the shape's masks can store exactly.
  std::vector<std::uint32_t> colours;
};

class AlphaTest : public ::testing::TestWithParam<AlphaCase> {};

// Two things are checked on one decode: the exact ARGB of each pixel, and that those with alpha
// below 0xFF are classed Transparent even when their colour bits are those of a shade, as in
// 0x80C0C0C0.
TEST_P(AlphaTest, KeepsAlphaAndNeverMatchesAShade) {
  const AlphaCase& a = GetParam();
  const TestImage image = test::sampleImage(9, 4, a.colours);
  const Picture picture = decodeBmp(test::makeBmp(image, a.shape));
  EXPECT_TRUE(test::samePixels(picture, image));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The top byte is alpha, and 0xFE counts as not opaque just as 0x00 does.
      if ((image.at(x, y) >> 24) != 0xFF) {
        EXPECT_EQ(classifyPixel(picture.point(x, y)), PixelClass::Transparent);
      }
    }
  }
}

// Includes the closest misses: 0xFE000000 is black one step short of opaque, and 0x01808080 is a
// gray one step above fully transparent. 0x00FFFFFF and 0x00000000 both have zero alpha but must
// keep their different colour bits.
std::vector<std::uint32_t> alphaColours() {
  return {test::kArgbWhite, 0x80C0C0C0, test::kArgbDarkGray, 0xFE000000, 0x00FFFFFF,
          0x00000000,       0x01808080, test::kArgbBlack,    0xFFC0C0C0};
}
// Four-bit levels scale by 17, so each byte must repeat its hex digit: 8 gives 0x88 and 14 gives
// 0xEE. A value such as 0x80 could not be stored.
std::vector<std::uint32_t> alphaColours4() {
  return {test::kArgbWhite, 0x88FFFFFF, 0x00FF0000, test::kArgbBlack, 0xEE0000FF};
}

// The shapes cover alpha masks of eight, four and one bits. The one-bit case can only hold alpha
// 0x00 or 0xFF, so its colours use nothing else.
INSTANTIATE_TEST_SUITE_P(
    Alpha, AlphaTest,
    ::testing::Values(
        AlphaCase{"v5_argb", shape(BmpHeader::V5, 32, BmpCompression::Bitfields, kArgb8888),
                  alphaColours()},
        AlphaCase{"v4_rgba",
                  shape(BmpHeader::V4, 32, BmpCompression::Bitfields,
                        {0xFF000000, 0xFF0000, 0xFF00, 0xFF}),
                  alphaColours()},
        AlphaCase{"v3_argb", shape(BmpHeader::V3, 32, BmpCompression::Bitfields, kArgb8888),
                  alphaColours()},
        AlphaCase{"info_alpha_bitfields",
                  shape(BmpHeader::Info, 32, BmpCompression::AlphaBitfields, kArgb8888),
                  alphaColours()},
        AlphaCase{"v5_16_4444",
                  shape(BmpHeader::V5, 16, BmpCompression::Bitfields, {0xF00, 0xF0, 0xF, 0xF000}),
                  alphaColours4()},
        AlphaCase{
            "v5_16_1555",
            shape(BmpHeader::V5, 16, BmpCompression::Bitfields, {0x7C00, 0x3E0, 0x1F, 0x8000}),
            {test::kArgbWhite, 0x00FFFFFF, 0xFF0000FF, test::kArgbBlack, 0x00000000}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// RLE streams: what they skip stays undefined; RLE4 runs alternate their two nibbles.

struct RleCase {
  const char* name;
  int bpp;
  int width;
  int height;
  // Placed in the file unchanged. A non-zero first byte is a run length followed by its value; a
  // zero introduces end of line (0), end of bitmap (1), a delta with its two steps (2), or that
  // many literal pixels padded to an even byte count.
  Bytes stream;
  std::vector<std::uint32_t> expected;  // top row first
};

class RleStreamTest : public ::testing::TestWithParam<RleCase> {};

// Stream values index this list, so 1 is black and 4 is 0xFF123456. With six entries, 5 is the
// last valid index; a refusal case relies on that by using 20.
std::vector<std::uint32_t> rlePalette() {
  return {test::kArgbWhite,    test::kArgbBlack, test::kArgbLightGray,
          test::kArgbDarkGray, 0xFF123456,       0xFFBFBFBF};
}

TEST_P(RleStreamTest, DecodesAndLeavesSkippedPixelsUndefined) {
  const RleCase& c = GetParam();
  BmpSpec s = shape(BmpHeader::Info, c.bpp, BmpCompression::Rle);
  // The stream refers to colours only by index, so the palette has to be set explicitly here.
  s.palette = rlePalette();
  const Bytes file = test::makeBmpWithData(c.width, c.height, s, c.stream);
  const Picture picture = decodeBmp(file);
  // The expected list must hold width times height entries, including those the stream never
  // paints.
  EXPECT_TRUE(test::samePixels(picture, TestImage{c.width, c.height, c.expected}));
  EXPECT_EQ(decodeBmp(file), picture);
}

// One-letter names let the expected rows below be read as small pictures.
constexpr std::uint32_t W = test::kArgbWhite;
constexpr std::uint32_t B = test::kArgbBlack;
constexpr std::uint32_t L = test::kArgbLightGray;
constexpr std::uint32_t D = test::kArgbDarkGray;
// Entry 4 of rlePalette, a colour that is not a shade.
constexpr std::uint32_t O = 0xFF123456;
// A pixel the stream skips must read back as zero in all four channels, not as palette entry 0,
// which is white.
constexpr std::uint32_t _ = kNone;

// Streams paint from the bottom row up, while expected rows run from the top. In delta_skips, 2, 0
// paints two white pixels at the bottom left, the delta 1, 1 moves from column 2 to column 3 one
// row up, and 1, 1 paints black there; the top row is never reached. In
// rle4_absolute_odd_length_is_padded, five nibbles take three bytes, so one filler byte follows
// before the next command.
INSTANTIATE_TEST_SUITE_P(
    Streams, RleStreamTest,
    ::testing::Values(
        RleCase{"delta_skips",
                8,
                4,
                3,
                {2, 0, 0, 2, 1, 1, 1, 1, 0, 0, 0, 1},
                {_, _, _, _,  //
                 _, _, _, B,  //
                 W, W, _, _}},
        RleCase{"early_end_of_line_and_bitmap",
                8,
                3,
                3,
                {1, 2, 0, 0, 2, 3, 0, 1},
                {_, _, _,  //
                 D, D, _,  //
                 L, _, _}},
        RleCase{"absolute_run_odd_length_is_padded",
                8,
                4,
                2,
                {0, 3, 1, 2, 3, 0, 1, 4, 0, 1},
                {_, _, _, _,  //
                 B, L, D, O}},
        RleCase{"rle4_run_alternates_nibbles", 4, 5, 1, {5, 0x12, 0, 1}, {B, L, B, L, B}},
        RleCase{"rle4_absolute_odd_length_is_padded",
                4,
                6,
                1,
                {0, 5, 0x12, 0x34, 0x50, 0, 1, 0x01, 0, 1},
                {B, L, D, O, 0xFFBFBFBF, W}},
        RleCase{"end_of_line_after_last_row", 8, 2, 1, {2, 3, 0, 0, 0, 1}, {D, D}},
        // Nibbles that become no pixel are filler, whatever their value (15: past the palette).
        RleCase{"rle4_one_pixel_run_ignores_its_second_nibble",
                4,
                3,
                1,
                {1, 0x1F, 1, 0x2F, 1, 0x3F, 0, 1},
                {B, L, D}},
        RleCase{"rle4_absolute_padding_nibble_is_filler",
                4,
                3,
                1,
                {0, 3, 0x12, 0x3F, 0, 1},
                {B, L, D}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Refusals, each with its reason.

struct Refusal {
  std::string name;
  // The complete bytes given to decodeBmp.
  Bytes file;
  // The whole message, compared character for character, so a change of wording in the decoder
  // must be repeated here.
  std::string reason;
};

// A file that decodes, so a case that alters one field shows the refusal caused by that field
// alone.
Bytes good8() {
  return test::makeBmp(test::sampleImage(13, 6, test::shadesAndOthers()),
                       shape(BmpHeader::Info, 8));
}
// With this header the three masks stand after it, at bytes 54 to 65. The masks_cut case keeps 60
// bytes and so ends in the middle of them.
Bytes good16() {
  return test::makeBmp(test::sampleImage(13, 6, test::pureColours()),
                       shape(BmpHeader::Info, 16, BmpCompression::Bitfields, k565));
}

// Takes its own copy and returns it, so patches can be nested inside one table row.
Bytes patched32(Bytes file, std::size_t at, std::uint32_t value) {
  test::put32(file, at, value);
  return file;
}
Bytes patched16(Bytes file, std::size_t at, std::uint16_t value) {
  test::put16(file, at, value);
  return file;
}
// The drop must not exceed the file's size, or the subtraction wraps around. Cases that give the
// size minus 20 keep exactly the first 20 bytes.
Bytes cut(Bytes file, std::size_t drop) {
  file.resize(file.size() - drop);
  return file;
}

// Header and palette are valid, so a refusal comes from the stream or from the dimensions given.
Bytes rle8(int width, int height, const Bytes& stream) {
  BmpSpec s = shape(BmpHeader::Info, 8, BmpCompression::Rle);
  s.palette = rlePalette();
  return test::makeBmpWithData(width, height, s, stream);
}

// Pixel data of zeros but for one byte.
Bytes zerosBut(std::size_t size, std::size_t at, std::uint8_t value) {
  // The position must be below the size, since the write that follows is not range-checked.
  Bytes data(size, 0);
  data[at] = value;
  return data;
}

// Makes a single row, so data must hold that row with its padding: four bytes for four pixels at 8
// bits.
Bytes withPalette(int bpp, int colours, int width, const Bytes& data) {
  BmpSpec s = shape(BmpHeader::Info, bpp);
  // All entries are white because only their number matters: an index must be refused for its
  // value, not its colour.
  s.palette.assign(static_cast<std::size_t>(colours), test::kArgbWhite);
  return test::makeBmpWithData(width, 1, s, data);
}

// OS/2 headers number compressions differently: code 4 is RLE24 here, whereas the jpeg case sets
// the same 4 in an Info header.
Bytes os2WithCompression(std::uint32_t compression) {
  return patched32(test::makeBmp(test::sampleImage(13, 6, blackWhite()), shape(BmpHeader::Os2, 1)),
                   test::bmp_offset::kCompression, compression);
}

// Eight zero bytes cover the two pixels at either depth used: four bytes at 16 bits, and six
// padded to eight at 24.
Bytes withMasks(BmpMasks masks, int bpp = 16) {
  return test::makeBmpWithData(2, 1, shape(BmpHeader::Info, bpp, BmpCompression::Bitfields, masks),
                               Bytes(8, 0));
}

// Each row pairs a file with the full text expected. Order has no meaning, but names must be
// unique because they end up in test names.
std::vector<Refusal> refusals() {
  namespace at = test::bmp_offset;
  // The advice that closes the messages, except those for input that is no image and for pictures
  // over the pixel limit.
  const std::string again = "; enregistrez l'image de nouveau en PNG ou en BMP";
  const std::string header = "en-tête impossible: ";
  // Used where the file asks for a format the decoder does not take, such as 64 bits per pixel, as
  // opposed to the prefix above for values that make no sense, such as 3 bits per pixel.
  const std::string variant = "variante BMP non prise en charge: ";
  const std::string truncated = "données de pixels tronquées" + again;
  // Expected when a run or a literal stretch crosses the right edge: in a row of 4, a run of 3
  // followed by a run of 2 would end at 5.
  const std::string rowOverrun = "flux RLE qui déborde de la ligne" + again;
  // Expected when the position itself leaves the picture. In a picture of two rows, two line ends
  // are accepted, but a third, or a run after the second, is refused. A delta past the width gets
  // this text too, not the row one.
  const std::string imageOverrun = "flux RLE qui déborde de l'image" + again;
  // Begins with the array signature but holds only zeros where the first bitmap should start.
  Bytes arrayWithoutBitmap(40, 0);
  arrayWithoutBitmap[0] = 'B';
  arrayWithoutBitmap[1] = 'A';
  // The palette is filled in so that the row order is the only thing wrong.
  BmpSpec topDownRle = shape(BmpHeader::Info, 8, BmpCompression::Rle, {}, true);
  topDownRle.palette = rlePalette();
  // Which size message applies depends on the numbers. 5000 × 5000 at 24 bits needs 75 million
  // bytes against a file of 14 + 40 + 1 = 55, so the dimensions are impossible. 20000 × 20000 is
  // 400 million pixels, over the limit of 2^27, and is reported as too big although it does not
  // fit the file either. 6 × 2147483647 also exceeds the limit, but its rows of 20 bytes pass what
  // 32 bits can count, so it is reported as impossible.
  return {
      {"empty", {}, "ce fichier n'est pas une image"},
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "ce fichier n'est pas une image"},
      {"header_cut", cut(good8(), good8().size() - 20), "en-tête tronqué" + again},
      {"header_size_66", patched32(good8(), at::kHeaderSize, 66),
       header + "taille d'en-tête 66" + again},
      {"header_size_200", patched32(good8(), at::kHeaderSize, 200),
       header + "taille d'en-tête 200" + again},
      {"os2_array_without_bitmap", arrayWithoutBitmap,
       variant + "tableau OS/2 sans bitmap" + again},
      {"planes_0", patched16(good8(), at::kPlanes, 0), "nombre de plans 0 au lieu de 1" + again},
      {"planes_30000", patched16(good8(), at::kPlanes, 30000),
       "nombre de plans 30000 au lieu de 1" + again},
      {"bits_3", patched16(good8(), at::kBitCount, 3), header + "3 bits par pixel" + again},
      {"bits_30000", patched16(good8(), at::kBitCount, 30000),
       header + "30000 bits par pixel" + again},
      {"bits_64", patched16(good8(), at::kBitCount, 64), variant + "64 bits par pixel" + again},
      {"jpeg", patched32(good8(), at::kCompression, 4), variant + "JPEG intégré" + again},
      {"png", patched32(good8(), at::kCompression, 5), variant + "PNG intégré" + again},
      {"cmyk", patched32(good8(), at::kCompression, 11), variant + "compression CMYK" + again},
      {"compression_9", patched32(good8(), at::kCompression, 9), variant + "compression 9" + again},
      {"os2_huffman", os2WithCompression(3), variant + "compression Huffman" + again},
      {"os2_rle24", os2WithCompression(4), variant + "compression RLE24" + again},
      {"rle8_with_4_bits", patched32(withPalette(4, 2, 2, {0, 0, 0, 0}), at::kCompression, 1),
       header + "RLE8 avec 4 bits par pixel" + again},
      {"rle4_with_8_bits", patched32(good8(), at::kCompression, 2),
       header + "RLE4 avec 8 bits par pixel" + again},
      {"width_0", patched32(good8(), at::kWidth, 0), "largeur ou hauteur nulle" + again},
      {"height_0", patched32(good8(), at::kHeight, 0), "largeur ou hauteur nulle" + again},
      {"width_negative", patched32(good8(), at::kWidth, static_cast<std::uint32_t>(-13)),
       header + "largeur négative (-13)" + again},
      {"pixels_cut", cut(good8(), 4), truncated},
      {"pixels_cut_24",
       cut(test::makeBmp(test::sampleImage(13, 6, test::shadesAndOthers()),
                         shape(BmpHeader::Info, 24)),
           100),
       truncated},
      {"data_offset_past_end", patched32(good8(), at::kDataOffset, 100000),
       header + "données de pixels à l'octet 100000, après la fin du fichier" + again},
      {"data_offset_past_end_of_cut_file", cut(patched32(good8(), at::kDataOffset, 200), 10),
       truncated},
      {"rle_data_offset_past_end", patched32(rle8(4, 2, {0, 1}), at::kDataOffset, 1000),
       header + "données de pixels à l'octet 1000, après la fin du fichier" + again},
      {"data_offset_in_header", patched32(good8(), at::kDataOffset, 20),
       header + "données de pixels à l'octet 20, dans l'en-tête" + again},
      {"dimensions_beyond_file", test::makeBmpWithData(5000, 5000, shape(BmpHeader::Info, 24), {0}),
       "dimensions impossibles: 5000 × 5000 pixels ne tiennent pas dans un fichier de 55 octets" +
           again},
      {"too_big", test::makeBmpWithData(20000, 20000, shape(BmpHeader::Info, 24), {0}),
       "image trop grande: 20000 × 20000 pixels (au plus 134217728); découpez-la en planches plus "
       "petites"},
      // More rows than a bitmap's 32-bit sizes can count: the header is damaged.
      {"too_big_for_any_bitmap",
       test::makeBmpWithData(6, 2147483647, shape(BmpHeader::Info, 24), {0}),
       "dimensions impossibles: 6 × 2147483647 pixels ne tiennent pas dans un fichier de 55 "
       "octets" +
           again},
      {"too_big_by_one_rle", rle8(1, (1 << 27) + 1, {0, 1}),
       "image trop grande: 1 × 134217729 pixels (au plus 134217728); découpez-la en planches plus "
       "petites"},
      {"palette_larger_than_file", patched32(good8(), at::kColorsUsed, 305402420),
       header + "palette de 305402420 couleurs plus grande que le fichier" + again},
      {"index_past_palette_8", withPalette(8, 16, 4, {0, 1, 200, 3}),
       "index de palette 200 hors de la palette (16 couleurs)" + again},
      {"index_past_palette_4", withPalette(4, 3, 4, {0x01, 0x27, 0, 0}),
       "index de palette 7 hors de la palette (3 couleurs)" + again},
      {"index_past_palette_1", withPalette(1, 1, 2, {0x40, 0, 0, 0}),
       "index de palette 1 hors de la palette (1 couleur)" + again},
      {"index_past_palette_rle", rle8(4, 1, {2, 20, 0, 1}),
       "index de palette 20 hors de la palette (6 couleurs)" + again},
      // Columns that are not kept are still the file's: an index there refuses it as well.
      {"index_past_palette_8_not_kept", withPalette(8, 16, 41, zerosBut(44, 40, 200)),
       "index de palette 200 hors de la palette (16 couleurs)" + again},
      {"index_past_palette_4_not_kept", withPalette(4, 3, 41, zerosBut(24, 20, 0x70)),
       "index de palette 7 hors de la palette (3 couleurs)" + again},
      {"index_past_palette_1_not_kept", withPalette(1, 1, 41, {0, 0, 0, 0, 0x01, 0, 0, 0}),
       "index de palette 1 hors de la palette (1 couleur)" + again},
      {"index_past_palette_rle8_not_kept", rle8(41, 1, {40, 0, 1, 20, 0, 1}),
       "index de palette 20 hors de la palette (6 couleurs)" + again},
      {"index_past_palette_rle4_not_kept",
       test::makeBmpWithData(41, 1,
                             [] {
                               BmpSpec rle4 = shape(BmpHeader::Info, 4, BmpCompression::Rle);
                               // Three entries make 0 to 2 the valid indices. The stream paints 40
                               // pixels of index 0, then one pixel from the high nibble of 0x70,
                               // which is 7.
                               rle4.palette.assign(3, test::kArgbWhite);
                               return rle4;
                             }(),
                             {40, 0x00, 1, 0x70, 0, 1}),
       "index de palette 7 hors de la palette (3 couleurs)" + again},
      {"masks_overlap", withMasks({0xFF00, 0x0FF0, 0xF, 0}),
       header + "masques de couleur qui se chevauchent" + again},
      {"mask_not_contiguous", withMasks({0xF0F, 0, 0, 0}),
       header + "masque de couleur 0xF0F non contigu" + again},
      {"mask_outside_pixel", withMasks({0x1F0000, 0x3E0, 0x1F, 0}),
       header + "masque de couleur 0x1F0000 hors des 16 bits du pixel" + again},
      {"masks_with_24_bits", withMasks(kRgb888, 24),
       header + "masques de couleur avec 24 bits par pixel" + again},
      {"masks_cut", cut(good16(), good16().size() - 60), "en-tête tronqué" + again},
      {"rle_top_down", test::makeBmpWithData(2, 2, topDownRle, {0, 1}),
       header + "RLE avec des lignes de haut en bas" + again},
      {"rle_run_past_row", rle8(4, 2, {5, 0, 0, 1}), rowOverrun},
      {"rle_second_run_past_row", rle8(4, 2, {3, 0, 2, 1, 0, 1}), rowOverrun},
      {"rle_absolute_past_row", rle8(4, 2, {2, 0, 0, 3, 1, 1, 1, 0, 0, 1}), rowOverrun},
      {"rle_delta_past_width", rle8(4, 2, {0, 2, 5, 0, 0, 1}), imageOverrun},
      {"rle_delta_past_height", rle8(4, 2, {0, 2, 0, 3, 0, 1}), imageOverrun},
      {"rle_line_past_height", rle8(4, 2, {0, 0, 0, 0, 0, 0, 0, 1}), imageOverrun},
      {"rle_run_after_last_row", rle8(4, 2, {0, 0, 0, 0, 1, 0, 0, 1}), imageOverrun},
      {"rle_no_end", rle8(4, 2, {4, 0}), truncated},
      {"rle_cut_in_command", rle8(4, 2, {4, 0, 0}), truncated},
      {"rle_cut_in_absolute", rle8(4, 2, {0, 4, 1, 1}), truncated},
      {"rle_cut_in_delta", rle8(4, 2, {0, 2, 1}), truncated},
      {"rle_empty", rle8(4, 2, {}), truncated},
  };
}

class BmpRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(BmpRefusalTest, RefusesWithItsReason) {
  const Refusal& r = GetParam();
  // A try block rather than EXPECT_THROW, because the message has to be examined as well as the
  // type.
  try {
    decodeBmp(r.file);
    // Reached only when decoding returned normally. An exception of another type is not caught
    // below, and gtest reports it as a failure.
    FAIL() << "decoded";
  } catch (const PictureError& e) {
    EXPECT_EQ(std::string(e.what()), r.reason);
  }
}

// The table, with all its files, is built when gtest registers the suite, before the first test
// runs.
INSTANTIATE_TEST_SUITE_P(Refusals, BmpRefusalTest, ::testing::ValuesIn(refusals()),
                         [](const auto& p) { return p.param.name; });

// ---------------------------------------------------------------------------------------------

TEST(BmpDecoder, ReadsTheFirstBitmapOfAnOs2Array) {
  const TestImage image = test::sampleImage(13, 6, test::shadesAndOthers());
  // The patch below reads the data offset from bytes 10 and 11 alone. That is enough: 14 bytes of
  // file header, 12 of core header and at most 256 palette entries of three bytes put the pixels
  // no later than byte 794.
  Bytes inner = test::makeBmp(image, shape(BmpHeader::Core, 8));
  // Offsets inside an array count from its start.
  test::put32(inner, test::bmp_offset::kDataOffset,
              static_cast<std::uint32_t>(inner[10] | inner[11] << 8) + 14);
  // These 14 bytes go in front of the bitmap and are the 14 added to its data offset; without that
  // addition the pixels would be read 14 bytes too early.
  Bytes file = {'B', 'A', 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  file.insert(file.end(), inner.begin(), inner.end());
  ASSERT_TRUE(looksLikeBmp(file));
  EXPECT_TRUE(test::samePixels(decodeBmp(file), image));
}

TEST(BmpDecoder, PaletteShorterThanTheDepthIsEnoughWhenIndicesStayInside) {
  // An OS/2 1.x palette has no count: it is what fits before the pixels.
  const TestImage image = test::sampleImage(13, 6, test::shadesAndOthers());
  EXPECT_TRUE(test::samePixels(decodeBmp(test::makeBmp(image, shape(BmpHeader::Core, 8))), image));
}

TEST(BmpDecoder, ShadesTakeTheirFixedEntriesWhateverTheFilePalette) {
  BmpSpec s = shape(BmpHeader::Info, 8);
  // The shades stand in an order unlike the decoder's own, after a colour that is no shade, so
  // copying file indices straight through would fail.
  s.palette = {0xFF123456, test::kArgbBlack, test::kArgbDarkGray, test::kArgbLightGray,
               test::kArgbWhite};
  // Five pixels using each index once, then three bytes of row padding.
  const Picture picture = decodeBmp(test::makeBmpWithData(5, 1, s, {0, 1, 2, 3, 4, 0, 0, 0}));
  const std::uint8_t* row = picture.row(0);
  // Each shade's entry is its class: white 1, gray 128 3, gray 192 5, black 7.
  EXPECT_EQ(std::vector<int>(row, row + 5), (std::vector<int>{2, 7, 3, 5, 1}));
  // The count is 6 although a pixel above has the value 7, so it must not be taken as an upper
  // bound for the values in a row.
  EXPECT_EQ(picture.paletteCount(), 6);
}

TEST(BmpDecoder, IgnoresTrailingBytesAndAMissingLastPadding) {
  const TestImage image = test::sampleImage(13, 6, test::shadesAndOthers());
  Bytes file = test::makeBmp(image, shape(BmpHeader::Info, 8));
  // Rows of 13 bytes are padded to 16, so dropping three bytes removes the last row's padding and
  // no pixel.
  EXPECT_TRUE(test::samePixels(decodeBmp(cut(file, 3)), image));
  file.insert(file.end(), 100, 0xAB);
  EXPECT_TRUE(test::samePixels(decodeBmp(file), image));
  // The file ends with the last pixel: nothing may be read past it.
  const Bytes rgb = test::makeBmp(image, shape(BmpHeader::Info, 24));
  // At 24 bits a row is 39 bytes padded to 40, so one byte less ends the data on the last pixel.
  // The copy gives the decoder a buffer of just that length.
  const std::vector<std::uint8_t> exact(rgb.begin(), rgb.end() - 1);
  EXPECT_TRUE(test::samePixels(decodeBmp(std::span(exact.data(), exact.size())), image));
}

// Colours in no order, so many pairs of them that the decoder reads pixel by pixel after a while,
// then more colours than the palette holds: every pixel still its own, in one go or in bands.
TEST(BmpDecoder, RowsOfManyColoursReadPixelByPixel) {
  for (int bpp : {24, 32}) {
    for (int width : {16, 32, 40, 1024}) {
      SCOPED_TRACE(testing::Message() << bpp << " bits, " << width << " wide");
      TestImage image{width, 600, {}};
      for (int y = 0; y < image.height; ++y) {
        // The first 400 rows draw on 200 colours, which one-byte palette indices can hold; the
        // last 200 rows draw on 400, which they cannot.
        const std::uint32_t colours = y < 400 ? 200 : 400;
        for (int x = 0; x < width; ++x) {
          const auto i = static_cast<std::uint32_t>(y * width + x);
          // The product wraps modulo 2^32, and the shift keeps its upper 20 bits, so neighbouring
          // pixels get scattered colours that are the same on every run. Pixel 1 gives 648055, and
          // modulo 200 that is 55.
          const std::uint32_t n = (i * 2654435761u >> 12) % colours;
          // The number starts at the green byte and spills into red above 255: 55 makes 0xFF003701
          // and 399 makes 0xFF018F01. Blue stays 1 while a shade has three equal channels, so none
          // of these is a shade.
          image.argb.push_back(0xFF000001u | n << 8);
        }
      }
      const Bytes file = test::makeBmp(image, shape(BmpHeader::Info, bpp));
      const Picture picture = decodeBmp(file);
      // Running out of palette entries must not merge colours, so the picture still has to report
      // exact ones.
      EXPECT_TRUE(picture.hasExactColours());
      EXPECT_TRUE(test::samePixels(picture, image));
      EXPECT_EQ(decodeBmp(file, {.threads = 2, .bandPixels = 1}), picture);
    }
  }
}

// An index past the palette refuses the file wherever it stands in a row of a sprite's width or
// a grid's (every column kept, or the first 32), even after the same row's other pixels were
// met, in one go or in bands.
TEST(BmpDecoder, IndexPastThePaletteRefusedInEveryColumn) {
  // 16 and 32 consist of whole groups of eight, while 45 ends with five pixels over, so the bad
  // index also falls in a row's tail.
  for (int width : {16, 32, 45}) {
    for (int column = 0; column < width; ++column) {
      SCOPED_TRACE(testing::Message() << width << " wide, column " << column);
      // Two rows of index 1 but for one pixel of the second (the file's first).
      const auto stride = static_cast<std::size_t>((width + 3) / 4 * 4);
      // The padding is filled with 1 as well, a valid index, so only the byte changed next can
      // cause a refusal.
      Bytes data(2 * stride, 1);
      // 16 is the smallest index outside a palette of 16, so a bound that is off by one would show
      // here.
      data[static_cast<std::size_t>(column)] = 16;
      BmpSpec s = shape(BmpHeader::Info, 8);
      s.palette.assign(16, test::kArgbWhite);
      const Bytes file = test::makeBmpWithData(width, 2, s, data);
      // Each file is decoded with the default column limit and with none, on one thread and on
      // two; all four must give the same message.
      for (const auto& [threads, columns] : {std::pair{1, Picture::kKeptColumns},
                                             {2, Picture::kKeptColumns},
                                             {1, std::numeric_limits<int>::max()},
                                             {2, std::numeric_limits<int>::max()}}) {
        try {
          decodeBmp(file, {.threads = threads, .bandPixels = 1, .columns = columns});
          // Unlike FAIL, this does not leave the test, so the remaining settings and columns are
          // still tried.
          ADD_FAILURE() << "decoded on " << threads << " threads, " << columns << " columns";
        } catch (const PictureError& e) {
          EXPECT_EQ(std::string(e.what()),
                    "index de palette 16 hors de la palette (16 couleurs); enregistrez l'image de "
                    "nouveau en PNG ou en BMP");
        }
      }
    }
  }
}

// A file that ends with its last pixel, in rows of a sprite's width and either order: the last
// pixels are read without a byte past them (the sanitizers' build sees any).
TEST(BmpDecoder, SpriteWidthRowsReadNothingPastTheFile) {
  for (int bpp : {8, 24, 32}) {
    // At all three depths these widths give rows that are already multiples of four bytes, so
    // there is no padding and the file's last byte belongs to a pixel.
    for (int width : {16, 32}) {
      // Row order decides what stands at the end of the file: the top row when rows are stored
      // bottom first, the bottom row when top-down.
      for (bool topDown : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << bpp << " bits, " << width << " wide" << (topDown ? ", top-down" : ""));
        const TestImage image = test::sampleImage(width, 3, test::shadesAndOthers());
        const Bytes file = test::makeBmp(image, shape(BmpHeader::Info, bpp, {}, {}, topDown));
        // The copy is made to the file's length, so a read past the last pixel leaves the buffer
        // and a sanitizer can report it.
        const std::vector<std::uint8_t> exact(file.begin(), file.end());
        EXPECT_TRUE(test::samePixels(decodeBmp(std::span(exact.data(), exact.size())), image));
        // With no padding to spare, one byte less cuts into a pixel and must be refused, whereas a
        // missing last padding is accepted.
        const std::vector<std::uint8_t> short_(file.begin(), file.end() - 1);
        EXPECT_THROW(decodeBmp(std::span(short_.data(), short_.size())), PictureError);
      }
    }
  }
}

}  // namespace
}  // namespace ky
