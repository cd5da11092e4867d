/*
 * Follows a picture on its way to sprite data: a colour becomes a pixel class, a class becomes
 * three plane bits (mask, dark, light), and a row of classes is packed into a RowBits. Around that
 * path it checks how sprites are counted and how a sheet of the wrong size is reported. The fake
 * sources log their reads, so several tests check which pixels were asked for as well as the
 * result. The row tests run on two kinds of source and must give the same on both.
 */
#include "engine/sprite_sheet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/row_bits.h"
#include "tests/engine/fake_sources.h"

namespace ky {
namespace {

using test::ColourSource;
using test::Event;
using test::EventLog;
using test::RecordingObserver;
using test::RowSource;

// --- Classification ---------------------------------------------------------------------------

struct ClassCase {
  // Signed and wider than 24 bits, so that -1, the answer for a point outside the picture, and
  // other values that are no colour can be tried.
  std::int32_t colour;
  PixelClass cls;
};

TEST(ClassifyPixel, OnlyTheFourExactGraysAreVisible) {
  // The match is exact, with no tolerance: 0xC1C0C0 is one step from light gray in its top channel
  // and 0xFFFFFE one step from white in its lowest, and both are transparent.
  const ClassCase cases[] = {
      {0x000000, PixelClass::Black},
      {0xFFFFFF, PixelClass::White},
      {0xC0C0C0, PixelClass::LightGray},
      {0x808080, PixelClass::DarkGray},
      {-1, PixelClass::Transparent},
      {test::kGray191, PixelClass::Transparent},
      {test::kNearWhite, PixelClass::Transparent},
      {0xFFFFFE, PixelClass::Transparent},
      {0xC1C0C0, PixelClass::Transparent},
      {0x7F7F7F, PixelClass::Transparent},
      {0x000001, PixelClass::Transparent},
      {test::kGreen, PixelClass::Transparent},
      // Not 24-bit colours at all, though their low 24 bits are one of the grays.
      {0x1000000, PixelClass::Transparent},
      {0x1FFFFFF, PixelClass::Transparent},
      {0x1C0C0C0, PixelClass::Transparent},
      {0x7F808080, PixelClass::Transparent},
      {-2, PixelClass::Transparent},
      {std::numeric_limits<std::int32_t>::min(), PixelClass::Transparent},
  };
  // In hexadecimal a negative colour prints as its two's complement, so -1 shows as ffffffff.
  for (const ClassCase& c : cases) {
    EXPECT_EQ(classifyPixel(c.colour), c.cls) << std::hex << "colour 0x" << c.colour;
  }
}

// The three bits stand in the order mask, dark, light. White is the mask alone and transparent is
// nothing, so the two differ only in the mask; a layout without a mask cannot tell them apart.
TEST(PlaneBits, FollowTheClassTable) {
  struct Row {
    PixelClass cls;
    PlaneBits bits;
  };
  const Row rows[] = {
      {PixelClass::Black, {true, true, true}},          {PixelClass::White, {true, false, false}},
      {PixelClass::LightGray, {true, false, true}},     {PixelClass::DarkGray, {true, true, false}},
      {PixelClass::Transparent, {false, false, false}},
  };
  for (const Row& r : rows) {
    const PlaneBits got = planeBits(r.cls);
    EXPECT_EQ(got, r.bits) << "class " << static_cast<int>(r.cls) << ": mask " << got.mask
                           << " dark " << got.dark << " light " << got.light;
  }
}

// --- Counting ---------------------------------------------------------------------------------

struct CountCase {
  int height;
  SpriteSize size;
  int count;
};

class CountSprites : public ::testing::TestWithParam<CountCase> {};

// The count grows while the pixel at column 0, row k × edge, is inside the picture. For height 40
// and edge 16 the probes fall on rows 16, 32 and 48; the last is outside, so the count is 3.
// Height 48 gives 3 as well, since row 48 is just past its last row.
TEST_P(CountSprites, ProbesColumnZeroOncePerSprite) {
  const CountCase c = GetParam();
  const int s = edge(c.size);
  // Black (0) in column 0 is as inside as any colour; green checks the ordinary background.
  for (const std::int32_t fill : {kBlack, test::kGreen, kWhite}) {
    SCOPED_TRACE(testing::Message() << "fill 0x" << std::hex << fill);
    ColourSource sheet(s, c.height, fill);
    EventLog log;
    sheet.logTo(&log);
    EXPECT_EQ(countSprites(sheet, c.size), c.count);

    // The whole log is compared, so an extra read, a missing one or another order fails. Row 0 is
    // not probed, which is why the count never falls below 1.
    EventLog probes;
    for (int k = 1; k <= c.count; ++k) probes.push_back({Event::Read, 0, k * s});
    EXPECT_EQ(log, probes);
  }
}

// The heights sit on both sides of a multiple of the edge: 16 gives 1 and 17 gives 2, 48 gives 3
// and 49 gives 4.
INSTANTIATE_TEST_SUITE_P(
    Heights, CountSprites,
    ::testing::Values(CountCase{1, SpriteSize::Small, 1}, CountCase{15, SpriteSize::Small, 1},
                      CountCase{16, SpriteSize::Small, 1}, CountCase{17, SpriteSize::Small, 2},
                      CountCase{40, SpriteSize::Small, 3}, CountCase{48, SpriteSize::Small, 3},
                      CountCase{49, SpriteSize::Small, 4}, CountCase{16, SpriteSize::Large, 1},
                      CountCase{32, SpriteSize::Large, 1}, CountCase{40, SpriteSize::Large, 2},
                      CountCase{64, SpriteSize::Large, 2}, CountCase{65, SpriteSize::Large, 3},
                      CountCase{96, SpriteSize::Large, 3}));

TEST(CountSpritesWidth, NarrowOrWideSheetsCountByHeightAlone) {
  // Column 0 is probed whatever the width; an empty picture still counts one sprite.
  EXPECT_EQ(countSprites(ColourSource(1, 48), SpriteSize::Small), 3);
  EXPECT_EQ(countSprites(ColourSource(100, 64), SpriteSize::Large), 2);
  EXPECT_EQ(countSprites(ColourSource(0, 0), SpriteSize::Small), 1);
}

// A source that says it answers -1 only past its edges is counted from its height: the count the
// probes give, and none of them made.
TEST(CountSpritesWidth, FromTheHeightTheCountOfTheProbes) {
  class Edged final : public ColourSource {
   public:
    using ColourSource::ColourSource;
    // This answer is the only difference from ColourSource, so any difference in the counts or the
    // reads comes from it.
    bool outsideOnlyPastEdges() const override { return true; }
  };
  for (const SpriteSize size : {SpriteSize::Small, SpriteSize::Large}) {
    // Width 0 puts column 0 itself past the edge: a count taken from the height must still agree
    // with the probes there.
    for (const int width : {0, 1, 16, 40}) {
      for (int height = 0; height <= 100; ++height) {
        const ColourSource probed(width, height);
        const Edged edged(width, height);
        EXPECT_EQ(countSprites(edged, size), countSprites(probed, size))
            << width << " x " << height << ", edge " << edge(size);
        // Checked on the Edged source only; the other one has been probed.
        EXPECT_EQ(edged.reads(), 0u);
      }
    }
  }
}

// --- Validation -------------------------------------------------------------------------------

struct ReportCase {
  int width;
  int height;
  SpriteSize size;
  int count;
  const char* text;
  bool warning;
};

constexpr const char* kValid = "Image valide.";
constexpr const char* kWide32 = "Attention: la largeur de l'image\r\nn'est pas 32 pixels.";
constexpr const char* kWide16 = "Attention: la largeur de l'image\r\nn'est pas 16 pixels.";
// The height warning carries its own blank line in front, even when it stands alone, so a text
// with only this warning starts with two line breaks.
constexpr const char* kTall32 =
    "\r\n\r\nAttention: la hauteur de l'image\r\nn'est pas un multiple de 32 pixels.";
constexpr const char* kTall16 =
    "\r\n\r\nAttention: la hauteur de l'image\r\nn'est pas un multiple de 16 pixels.";

class ValidateSheet : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ValidateSheet, WritesTheWarningsByteForByte) {
  const ReportCase c = GetParam();
  const ColourSource sheet(c.width, c.height);
  // The count is handed on to validateSheet, so it is asserted first: a wrong one would make the
  // report below meaningless.
  const int count = countSprites(sheet, c.size);
  ASSERT_EQ(count, c.count);
  const ValidationReport report = validateSheet(sheet, c.size, count);
  EXPECT_EQ(report.text, c.text);
  EXPECT_EQ(report.warning, c.warning);
  // Beside the text, the same warnings one line each: its paragraphs with their breaks as spaces.
  std::vector<std::string> lines;
  // A valid sheet has a text but no warnings, so the expected list must come out empty for it.
  std::string_view text = c.warning ? c.text : "";
  while (!text.empty()) {
    // For a height warning alone the first search finds the blank line at 0: the empty paragraph
    // is skipped and 4 characters are dropped. The second search finds nothing, so substr takes
    // the rest and the loop ends.
    const auto end = text.find("\r\n\r\n");
    std::string line(text.substr(0, end));
    if (const auto brk = line.find("\r\n"); brk != std::string::npos) line.replace(brk, 2, " ");
    if (!line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 4);
  }
  EXPECT_EQ(report.warnings, lines);
  for (const std::string& line : report.warnings)
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
}

// Only a sheet wider than the sprite gets the width warning: 10 pixels for a 16-pixel sprite is
// valid, 17 is not. The height must be a whole multiple, so 32 × 40 in 32-pixel mode counts two
// sprites and warns, while 32 × 32 in 16-pixel mode warns about the width alone.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ValidateSheet,
    ::testing::Values(ReportCase{32, 32, SpriteSize::Large, 1, kValid, false},
                      ReportCase{16, 48, SpriteSize::Small, 3, kValid, false},
                      ReportCase{10, 16, SpriteSize::Small, 1, kValid, false},
                      ReportCase{32, 40, SpriteSize::Large, 2, kTall32, true},
                      ReportCase{16, 1, SpriteSize::Small, 1, kTall16, true},
                      // A sheet shorter than one sprite is short by a negative amount.
                      ReportCase{16, 16, SpriteSize::Large, 1, kTall32, true},
                      ReportCase{40, 64, SpriteSize::Large, 2, kWide32, true},
                      ReportCase{32, 32, SpriteSize::Small, 2, kWide16, true},
                      ReportCase{17, 16, SpriteSize::Small, 1, kWide16, true},
                      ReportCase{40, 40, SpriteSize::Large, 2,
                                 "Attention: la largeur de l'image\r\nn'est pas 32 pixels."
                                 "\r\n\r\nAttention: la hauteur de l'image\r\n"
                                 "n'est pas un multiple de 32 pixels.",
                                 true},
                      ReportCase{17, 1, SpriteSize::Small, 1,
                                 "Attention: la largeur de l'image\r\nn'est pas 16 pixels."
                                 "\r\n\r\nAttention: la hauteur de l'image\r\n"
                                 "n'est pas un multiple de 16 pixels.",
                                 true}));

// --- Reading rows -----------------------------------------------------------------------------

// The row reading must not depend on whether the source classifies whole rows itself.
template <typename Source>
class ReadRow : public ::testing::Test {};
using SourceKinds = ::testing::Types<ColourSource, RowSource>;
TYPED_TEST_SUITE(ReadRow, SourceKinds);

// Black sets all three bits, white the mask, light gray mask and light, dark gray mask and dark.
// So BWLD gives 1111 in the mask, 1001 in dark and 1010 in light, at the top of 16 bits: 0xF000,
// 0x9000 and 0xA000.
TYPED_TEST(ReadRow, LeftmostPixelIsTheMostSignificantBit) {
  TypeParam picture(16, 16);
  picture.paint(0, 3, "BWLD");
  const SpriteSheet sheet(picture, SpriteSize::Small);
  RecordingObserver observer;
  const RowBits row = readRow(sheet, 3, observer);
  EXPECT_EQ(row.size, 16);
  EXPECT_EQ(row.mask, 0xF000u);
  EXPECT_EQ(row.dark, 0x9000u);
  EXPECT_EQ(row.light, 0xA000u);
  EXPECT_EQ(row.maskText(), "1111000000000000");
  EXPECT_EQ(row.darkText(), "1001000000000000");
  EXPECT_EQ(row.lightText(), "1010000000000000");
  // Transparent pixels count for the observer too: 16 for a row with four visible ones.
  EXPECT_EQ(observer.pixelCount(), 16u);
}

TYPED_TEST(ReadRow, EveryColumnOfA32RowLandsOnItsOwnBit) {
  TypeParam picture(32, 32);
  // A black diagonal: row y has its one visible pixel in column y, which must land on bit 31 - y.
  for (int x = 0; x < 32; ++x) picture.paint(x, x, "B");
  const SpriteSheet sheet(picture, SpriteSize::Large);
  RecordingObserver observer;
  for (int y = 0; y < 32; ++y) {
    const RowBits row = readRow(sheet, y, observer);
    // Unsigned, because row 0 needs bit 31, the sign bit of a 32-bit int.
    const std::uint32_t bit = 1u << (31 - y);
    EXPECT_EQ(row.mask, bit) << "row " << y;
    EXPECT_EQ(row.dark, bit) << "row " << y;
    EXPECT_EQ(row.light, bit) << "row " << y;
    std::string text = test::zeros(32);
    text[static_cast<std::size_t>(y)] = '1';
    EXPECT_EQ(row.lightText(), text);
  }
  EXPECT_EQ(observer.pixelCount(), 32u * 32u);
}

TYPED_TEST(ReadRow, NearGraysAndForeignValuesReadAsTransparent) {
  TypeParam picture(16, 1);
  // Only the black at column 2 and the white at column 6 are real shades. The white shows in the
  // mask alone, which is why the dark and light texts have a single 1.
  picture.paint(0, 0, "gwB");
  picture.set(3, 0, 0x1C0C0C0).set(4, 0, 0x1000000).set(5, 0, 0xFFFFFE).set(6, 0, kWhite);
  RecordingObserver observer;
  const RowBits row = readRow(SpriteSheet(picture, SpriteSize::Small), 0, observer);
  EXPECT_EQ(row.maskText(), "0010001000000000");
  EXPECT_EQ(row.darkText(), "0010000000000000");
  EXPECT_EQ(row.lightText(), "0010000000000000");
}

// The picture is 10 wide and 20 high, so its second sprite, rows 16 to 31, is cut off on the right
// and below. Row 19 is the last real one; rows 20 and 31 must read as transparent, not fail.
TYPED_TEST(ReadRow, MissingColumnsAndRowsReadTransparent) {
  TypeParam picture(10, 20, kBlack);
  const SpriteSheet sheet(picture, SpriteSize::Small);
  RecordingObserver observer;
  const RowBits inside = readRow(sheet, 19, observer);
  EXPECT_EQ(inside.maskText(), "1111111111000000");
  EXPECT_EQ(inside.darkText(), "1111111111000000");
  EXPECT_EQ(inside.lightText(), "1111111111000000");
  for (const int y : {20, 31}) {
    const RowBits below = readRow(sheet, y, observer);
    EXPECT_EQ(below.mask | below.dark | below.light, 0u) << "row " << y;
  }
  // Pixels missing from the picture are counted like the others, 16 for each of the three rows.
  EXPECT_EQ(observer.pixelCount(), 3u * 16u);
}

TYPED_TEST(ReadRow, ColumnsBeyondTheSpriteAreNeverRead) {
  TypeParam picture(40, 2);
  // The visible pixels start exactly one column past each sprite, at 32 and at 16, so reading one
  // column too many would set a mask bit or show in the log.
  picture.paint(32, 0, "BBBBBBBB").paint(16, 1, "BWLD");
  EventLog log;
  picture.logTo(&log);
  RecordingObserver observer;
  const RowBits row0 = readRow(SpriteSheet(picture, SpriteSize::Large), 0, observer);
  EXPECT_EQ(row0.mask, 0u);
  const RowBits row1 = readRow(SpriteSheet(picture, SpriteSize::Small), 1, observer);
  EXPECT_EQ(row1.mask, 0u);
  // In a Read event a is the column and b the row; in a RowRead event a is the row and b the
  // number of columns asked for.
  for (const Event& e : log) {
    if (e.kind == Event::Read) {
      EXPECT_LT(e.a, e.b == 0 ? 32 : 16) << e;
    } else if (e.kind == Event::RowRead) {
      EXPECT_EQ(e.b, e.a == 0 ? 32 : 16) << e;
    }
  }
  // 32 columns for the first row and 16 for the second, whichever way the source was read.
  EXPECT_EQ(picture.reads(), 48u);
}

// A sheet of every class at random on a source of kind Source, 20 × 70: columns past a 16-pixel
// sprite and, in 32×32 mode, rows past the bottom.
template <typename Source>
Source randomSheet() {
  Source picture(20, 70);
  // The seed is fixed, so two calls give the same picture; the comparison of readRows with readRow
  // depends on that.
  std::uint32_t seed = 7;
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 20; ++x) {
      seed = seed * 1103515245u + 12345u;
      // The letter comes from the upper bits because the low bits of such a generator repeat after
      // a short period.
      picture.paint(x, y, std::string(1, "BWLDgw."[(seed >> 16) % 7]));
    }
  }
  return picture;
}

// A sprite's rows read at once give what they give one at a time, and the observer hears the
// same marks, wherever the mark falls in the block.
TYPED_TEST(ReadRow, ReadRowsGivesWhatReadRowGives) {
  struct Block {
    SpriteSize size;
    int top;
    int count;
  };
  // Rows 64 to 79 run ten rows past the 70-row picture, 40 rows are more than one sprite, and rows
  // 5 to 7 begin inside one.
  for (const Block b : {Block{SpriteSize::Small, 0, 16},
                        {SpriteSize::Small, 48, 16},
                        {SpriteSize::Small, 64, 16},
                        {SpriteSize::Large, 32, 32},
                        {SpriteSize::Large, 0, 40},
                        {SpriteSize::Small, 5, 3}}) {
    // 0 sets no mark. Pixel 100 falls in the seventh row of a 16-pixel block, and lies past the
    // end of the three-row block of 48 pixels. 259 is just past a 256-pixel block; 1029 is past a
    // 1024-pixel one but inside the 40-row block of 1280.
    for (const std::uint64_t mark : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{100},
                                     std::uint64_t{16 * 16 + 3}, std::uint64_t{32 * 32 + 5}}) {
      SCOPED_TRACE(::testing::Message() << "edge " << edge(b.size) << ", rows " << b.top << " + "
                                        << b.count << ", mark " << mark);
      // Two sources with the same pixels, so that each way of reading has its own read count and
      // observer.
      const TypeParam together = randomSheet<TypeParam>();
      const TypeParam apart = randomSheet<TypeParam>();
      RecordingObserver once(nullptr, &together);
      RecordingObserver each(nullptr, &apart);
      if (mark != 0) {
        once.watchOnce(mark);
        each.watchOnce(mark);
      }
      std::vector<RowBits> rows(static_cast<std::size_t>(b.count));
      readRows(SpriteSheet(together, b.size), b.top, b.count, once, rows.data());
      for (int i = 0; i < b.count; ++i) {
        const RowBits row = readRow(SpriteSheet(apart, b.size), b.top + i, each);
        const RowBits& got = rows[static_cast<std::size_t>(i)];
        EXPECT_EQ(got.size, row.size);
        EXPECT_EQ(got.mask, row.mask) << "row " << b.top + i;
        EXPECT_EQ(got.dark, row.dark) << "row " << b.top + i;
        EXPECT_EQ(got.light, row.light) << "row " << b.top + i;
      }
      EXPECT_EQ(once.pixelCount(), each.pixelCount());
      EXPECT_EQ(once.marks, each.marks);
      EXPECT_EQ(together.reads(), apart.reads());
    }
  }
}

// Classes to plane bits, at each width the writers use and the 8-pixel steps of the others:
// column x on bit s-1-x of each plane, nothing above.
TEST(PackRow, EveryColumnOnItsOwnBit) {
  constexpr PixelClass kClasses[] = {PixelClass::Transparent, PixelClass::White,
                                     PixelClass::DarkGray, PixelClass::LightGray,
                                     PixelClass::Black};
  std::uint32_t seed = 99;
  for (const int s : {8, 16, 24, 32}) {
    for (int round = 0; round < 64; ++round) {
      std::array<PixelClass, 32> classes{};
      for (int x = 0; x < s; ++x) {
        seed = seed * 1103515245u + 12345u;
        classes[static_cast<std::size_t>(x)] = kClasses[(seed >> 16) % 5];
      }
      const RowBits row = packRow(classes.data(), s);
      EXPECT_EQ(row.size, s);
      for (int x = 0; x < s; ++x) {
        // For s = 8, column 0 is on bit 7 and column 7 on bit 0.
        const int bit = s - 1 - x;
        const PlaneBits want = planeBits(classes[static_cast<std::size_t>(x)]);
        const PlaneBits got{((row.mask >> bit) & 1u) != 0, ((row.dark >> bit) & 1u) != 0,
                            ((row.light >> bit) & 1u) != 0};
        EXPECT_EQ(got, want) << "s " << s << ", column " << x;
      }
      // Widened to 64 bits because shifting a 32-bit value by 32, as s = 32 asks, is undefined.
      const std::uint64_t planes = row.mask | row.dark | row.light;
      EXPECT_EQ(planes >> s, 0u) << "s " << s;
    }
  }
}

// The default whole-row classification is the one every point-only source relies on.
TEST(PixelSourceClassifyRow, DefaultMatchesPointByPoint) {
  ColourSource picture(5, 2);
  picture.paint(0, 0, "BWLDg").paint(0, 1, "wB.DL");
  // One row above and one below the two-row picture, and eight columns over a width of five, so
  // points outside are compared as well.
  for (int y = -1; y <= 2; ++y) {
    std::array<PixelClass, 8> classes{};
    // Black is a value no point outside the picture should give, so a slot that classifyRow leaves
    // unwritten shows up as a mismatch.
    classes.fill(PixelClass::Black);
    picture.classifyRow(y, 8, classes.data());
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(classes[static_cast<std::size_t>(x)], classifyPixel(picture.point(x, y)))
          << "(" << x << ", " << y << ")";
    }
  }
}

}  // namespace
}  // namespace ky
