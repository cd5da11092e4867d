/*
 * Checks the text Sprite16Writer produces against expected lines spelled out as binary digits. A
 * painted ColourSource goes through write16, which wraps it as a sheet of small sprites and
 * returns what the sink collected; crlfJoin gives the expected lines the same form, so whole
 * strings are compared. The cases cover rows with and without a mask, the header ahead of each
 * sprite, the place of single pixels, and settings that must change nothing. Sprites lie one below
 * the other, 16 rows each, and are numbered from 1.
 */
#include "engine/sprite16_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/engine/fake_sources.h"

namespace ky {
namespace {

using test::ColourSource;
using test::crlfJoin;
using test::crlfLines;
using test::RecordingObserver;
using test::zeros;

// Field order is mask, dark, light, with column 0 as the leftmost digit. Black sets all three
// fields, white the mask alone, light gray the mask and light, dark gray the mask and dark.
std::string masked(const std::string& mask, const std::string& dark, const std::string& light) {
  return " dc.w\t%" + mask + ",%" + dark + ",%" + light;
}
// With no mask field, a white pixel gives the same zeros as a transparent one.
std::string unmasked(const std::string& dark, const std::string& light) {
  return " dc.w\t%" + dark + ",%" + light;
}
const std::string kZeroMasked = masked(zeros(16), zeros(16), zeros(16));
const std::string kZeroUnmasked = unmasked(zeros(16), zeros(16));

std::string write16(const PixelSource& picture, int count, const ConvertSettings& settings) {
  RecordingObserver observer;
  StringSink sink(0);
  Sprite16Writer{}.write(SpriteSheet(picture, SpriteSize::Small), count, settings, observer, sink);
  return sink.take();
}

// With both name and comment empty, sprite 1 gets no header line and each later sprite gets one
// empty line, which lets a test concentrate on the data rows.
ConvertSettings settings16(bool isMasked, std::string generalName, std::string comment = "") {
  ConvertSettings s;
  s.size = SpriteSize::Small;
  s.masked = isMasked;
  s.naming = NamingMode::General;
  s.generalName = std::move(generalName);
  s.comment = std::move(comment);
  return s;
}

// A 16×32 sheet whose only visible pixels are black, white, light and dark gray at row 0.
ColourSource exampleSheet() {
  ColourSource sheet(16, 32);
  sheet.paint(0, 0, "BWLD");
  return sheet;
}

TEST(Sprite16Writer, MaskedExampleByteForByte) {
  // "BWLD" at x = 0..3 gives mask 1111, dark 1001 (black and dark gray) and light 1010 (black and
  // light gray). The total of 34 lines is two labels plus 2 × 16 rows.
  std::vector<std::string> expected{"sprite1:",
                                    " dc.w\t%1111000000000000,%1001000000000000,%1010000000000000"};
  test::appendRepeated(expected, kZeroMasked, 15);
  expected.push_back("sprite2:");
  test::appendRepeated(expected, kZeroMasked, 16);

  const std::string text = write16(exampleSheet(), 2, settings16(true, "sprite"));
  EXPECT_EQ(crlfLines(text).size(), 34u);
  EXPECT_EQ(text, crlfJoin(expected));
}

TEST(Sprite16Writer, UnmaskedExampleWithoutNamesByteForByte) {
  std::vector<std::string> expected{" dc.w\t%1001000000000000,%1010000000000000"};
  test::appendRepeated(expected, kZeroUnmasked, 15);
  // The empty line stands in for the missing header of sprite 2 and separates the two sprites: 16
  // + 1 + 16 = 33 lines.
  expected.push_back("");
  test::appendRepeated(expected, kZeroUnmasked, 16);

  const std::string text = write16(exampleSheet(), 2, settings16(false, ""));
  EXPECT_EQ(crlfLines(text).size(), 33u);
  EXPECT_EQ(text, crlfJoin(expected));
}

struct HeaderCase {
  const char* what;
  ConvertSettings settings;
  std::vector<std::vector<std::string>> headers;  // per sprite: the lines ahead of its rows
};

TEST(Sprite16Writer, HeadersAheadOfEachSprite) {
  ConvertSettings named = settings16(true, "");
  named.naming = NamingMode::PerSprite;
  named.spriteNames = {"a"};
  // Copied after the one-entry name list is set, so both cases share that list and differ in the
  // comment alone.
  ConvertSettings namedWithComment = named;
  namedWithComment.comment = "c";

  const HeaderCase cases[] = {
      {"name ending in a digit", settings16(true, "s1"), {{"s11:"}, {"s12:"}, {"s13:"}}},
      {"general name and comment",
       settings16(true, "p", "walk"),
       {{"p1:        ; walk n°1"}, {"p2:        ; walk n°2"}, {"p3:        ; walk n°3"}}},
      {"comment only",
       settings16(true, "", "boss"),
       {{"      ;   boss n°1"}, {"      ;   boss n°2"}, {"      ;   boss n°3"}}},
      {"neither", settings16(true, ""), {{}, {""}, {""}}},
      // Sprites 2 and 3 have no entry in the list: they are nameless, not an error.
      {"per-sprite list shorter than the sheet", named, {{"a:"}, {""}, {""}}},
      {"per-sprite list shorter than the sheet, with comment",
       namedWithComment,
       {{"a:        ; c n°1"}, {"      ;   c n°2"}, {"      ;   c n°3"}}},
  };
  // 48 rows make three sprites, enough to tell the first sprite from later ones and to run past
  // the one-entry name list.
  const ColourSource blank(16, 48);
  for (const HeaderCase& c : cases) {
    std::vector<std::string> expected;
    for (const std::vector<std::string>& header : c.headers) {
      expected.insert(expected.end(), header.begin(), header.end());
      test::appendRepeated(expected, kZeroMasked, 16);
    }
    EXPECT_EQ(write16(blank, 3, c.settings), crlfJoin(expected)) << c.what;
  }
}

// Sprite 1 has a black diagonal, sprite 2 a light gray anti-diagonal: every row and column of
// both sprites lands in its own place.
TEST(Sprite16Writer, EachRowAndColumnInPlace) {
  ColourSource sheet(16, 32);
  for (int k = 0; k < 16; ++k) {
    sheet.paint(k, k, "B");
    // Sprite 2 starts at y = 16, so k = 0 paints its top right pixel (15, 16) and k = 15 its
    // bottom left one (0, 31).
    sheet.paint(15 - k, 16 + k, "L");
  }
  auto oneAt = [](int column) {
    std::string digits = zeros(16);
    digits[static_cast<std::size_t>(column)] = '1';
    return digits;
  };
  std::vector<std::string> expectMasked;
  std::vector<std::string> expectUnmasked;
  for (int k = 0; k < 16; ++k) {
    expectMasked.push_back(masked(oneAt(k), oneAt(k), oneAt(k)));
    expectUnmasked.push_back(unmasked(oneAt(k), oneAt(k)));
  }
  expectMasked.push_back("");
  expectUnmasked.push_back("");
  for (int k = 0; k < 16; ++k) {
    // Light gray leaves the dark field at zero, so a writer that swapped dark and light would pass
    // the black diagonal but fail here.
    expectMasked.push_back(masked(oneAt(15 - k), zeros(16), oneAt(15 - k)));
    expectUnmasked.push_back(unmasked(zeros(16), oneAt(15 - k)));
  }
  EXPECT_EQ(write16(sheet, 2, settings16(true, "")), crlfJoin(expectMasked));
  EXPECT_EQ(write16(sheet, 2, settings16(false, "")), crlfJoin(expectUnmasked));
}

TEST(Sprite16Writer, IgnoresTheLargeSpriteChoices) {
  const ColourSource sheet = exampleSheet();
  for (const bool isMasked : {true, false}) {
    const ConvertSettings plain = settings16(isMasked, "s", "c");
    // The baseline is written before the large-sprite settings are touched; each variant then
    // changes the format and turns size lines on, and must give identical text.
    const std::string expected = write16(sheet, 2, plain);
    for (const TargetFormat format : {TargetFormat::Graphlib, TargetFormat::Genlib}) {
      ConvertSettings other = plain;
      other.format = format;
      other.sizeLines = true;
      EXPECT_EQ(write16(sheet, 2, other), expected) << "masked " << isMasked;
    }
  }
}

TEST(Sprite16Writer, OneSpriteIsSixteenDataLinesAndItsHeader) {
  const ColourSource sheet(16, 16);
  EXPECT_EQ(crlfLines(write16(sheet, 1, settings16(true, ""))).size(), 16u);
  // A comment alone adds one line, and a name with a comment still adds one, because both share
  // the header line.
  EXPECT_EQ(crlfLines(write16(sheet, 1, settings16(false, "", "c"))).size(), 17u);
  EXPECT_EQ(crlfLines(write16(sheet, 1, settings16(false, "n", "c"))).size(), 17u);
}

}  // namespace
}  // namespace ky
