/*
 * Checks the text Sprite32Writer produces in its two formats. Genlib writes each sprite once, with
 * four 16-digit fields per row; Graphlib writes the whole sheet three times, as titled blocks for
 * the light, dark and mask planes, with one 32-digit field per row. write32 turns a painted sheet
 * into text, and the helpers assemble the expected lines, which are compared as whole strings
 * after crlfJoin. Some tests also check single line positions, so a failure shows where the layout
 * shifted.
 */
#include "engine/sprite32_writer.h"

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

std::string longLine(const std::string& digits) {
  return " dc.l\t%" + digits;
}
// Each 32-digit plane is cut in the middle and the fields run dark left, light left, dark right,
// light right. Both arguments need all 32 digits, or the right-hand fields come out short.
std::string genlibLine(const std::string& dark, const std::string& light) {
  return " dc.w\t%" + dark.substr(0, 16) + ",%" + light.substr(0, 16) + ",%" + dark.substr(16) +
         ",%" + light.substr(16);
}
const std::string kZeroLong = longLine(zeros(32));
const std::string kZeroGenlib = genlibLine(zeros(32), zeros(32));
const std::string kGraphlibSize = " dc.w\t32,4";
const std::string kGenlibSize = " dc.b\t32,2";

// Observer and sink are new for each call, so two results compared in one test share no collected
// text.
std::string write32(const PixelSource& picture, int count, const ConvertSettings& settings) {
  RecordingObserver observer;
  StringSink sink(0);
  Sprite32Writer{}.write(SpriteSheet(picture, SpriteSize::Large), count, settings, observer, sink);
  return sink.take();
}

// The masked flag stays at its default, since neither format here depends on it;
// IgnoresTheSmallSpriteChoice holds the writer to that.
ConvertSettings settings32(TargetFormat format, bool sizeLines, std::string generalName,
                           std::string comment = "") {
  ConvertSettings s;
  s.size = SpriteSize::Large;
  s.format = format;
  s.sizeLines = sizeLines;
  s.naming = NamingMode::General;
  s.generalName = std::move(generalName);
  s.comment = std::move(comment);
  return s;
}

// A 32×64 sheet whose row 0 holds black, white, light gray, dark gray at x = 0..3, black at x = 16
// and dark gray at x = 31; everything else is transparent.
ColourSource exampleSheet() {
  // The pixels at 16 and 31 sit at the two ends of the right half, so halves that are swapped or
  // shifted by one column change the first row.
  ColourSource sheet(32, 64);
  sheet.paint(0, 0, "BWLD").paint(16, 0, "B").paint(31, 0, "D");
  return sheet;
}

// One Graphlib block: per sprite its header, the size line and 32 data lines.
std::vector<std::string> graphlibBlock(char plane, const std::string& firstRow, bool sizeLines) {
  std::vector<std::string> block;
  // Both sprites of one plane come before the next plane starts. The plane letter appears twice in
  // a header, after the sprite number and at the start of the comment, as in "hero1c:        ; c
  // walk n°1".
  for (int n = 1; n <= 2; ++n) {
    block.push_back("hero" + std::to_string(n) + plane + ":        ; " + plane + " walk n°" +
                    std::to_string(n));
    if (sizeLines) block.push_back(kGraphlibSize);
    // The painted pixels are all in row 0 of sprite 1, so sprite 2 is blank; this line and the 31
    // below it make the 32 rows.
    block.push_back(n == 1 ? longLine(firstRow) : kZeroLong);
    test::appendRepeated(block, kZeroLong, 31);
  }
  return block;
}

std::vector<std::string> graphlibExample(bool sizeLines) {
  std::vector<std::string> lines{"clair:"};
  // The null title marks the first block, whose "clair:" line is already in place without empty
  // lines ahead of it. The digits follow from the colours: light has black and light gray (x = 0,
  // 2, 16), dark has black and dark gray (0, 3, 16, 31), and the mask has each visible pixel,
  // white included.
  const std::pair<const char*, std::vector<std::string>> blocks[] = {
      {nullptr, graphlibBlock('c', "10100000000000001000000000000000", sizeLines)},
      {"foncé:", graphlibBlock('f', "10010000000000001000000000000001", sizeLines)},
      {"mask:", graphlibBlock('m', "11110000000000001000000000000001", sizeLines)},
  };
  for (const auto& [title, block] : blocks) {
    if (title != nullptr) {
      lines.insert(lines.end(), {"", "", title});
    }
    lines.insert(lines.end(), block.begin(), block.end());
  }
  return lines;
}

TEST(Sprite32Writer, GraphlibExampleByteForByte) {
  const std::string text =
      write32(exampleSheet(), 2, settings32(TargetFormat::Graphlib, true, "hero", "walk"));
  const std::vector<std::string> lines = crlfLines(text);
  // Each sprite takes 34 lines per block (header, size, 32 rows), so three blocks of two make 204;
  // three titles and two pairs of empty lines bring it to 211. The assertion must stop the test on
  // a mismatch, as the fixed indices below would otherwise read past the end.
  ASSERT_EQ(lines.size(), 211u);
  EXPECT_EQ(lines[0], "clair:");
  EXPECT_EQ(lines[1], "hero1c:        ; c walk n°1");
  EXPECT_EQ(lines[2], " dc.w\t32,4");
  EXPECT_EQ(lines[3], " dc.l\t%10100000000000001000000000000000");
  EXPECT_EQ(lines[35], "hero2c:        ; c walk n°2");
  EXPECT_EQ(lines[69], "");
  EXPECT_EQ(lines[70], "");
  EXPECT_EQ(lines[71], "foncé:");
  // Spells out é as its two UTF-8 bytes, so the check does not depend on how the compiler encodes
  // the literal in the line above.
  EXPECT_EQ(lines[71], "fonc\xC3\xA9:");
  EXPECT_EQ(lines[72], "hero1f:        ; f walk n°1");
  EXPECT_EQ(lines[74], " dc.l\t%10010000000000001000000000000001");
  EXPECT_EQ(lines[142], "mask:");
  EXPECT_EQ(lines[145], " dc.l\t%11110000000000001000000000000001");
  EXPECT_EQ(text, crlfJoin(graphlibExample(true)));
}

TEST(Sprite32Writer, GenlibExampleByteForByte) {
  // The general name is set but must not show up, because the per-sprite list decides the labels.
  ConvertSettings settings = settings32(TargetFormat::Genlib, true, "unused");
  settings.naming = NamingMode::PerSprite;
  settings.spriteNames = {"a", ""};

  std::vector<std::string> expected{
      "a:", kGenlibSize,
      " dc.w\t%1001000000000000,%1010000000000000,%1000000000000001,%1000000000000000"};
  test::appendRepeated(expected, kZeroGenlib, 31);
  // A nameless second sprite still gets its empty line, and the size line comes after it. Each
  // sprite therefore takes 34 lines, 68 in total.
  expected.insert(expected.end(), {"", kGenlibSize});
  test::appendRepeated(expected, kZeroGenlib, 32);

  const std::string text = write32(exampleSheet(), 2, settings);
  EXPECT_EQ(crlfLines(text).size(), 68u);
  EXPECT_EQ(text, crlfJoin(expected));
}

TEST(Sprite32Writer, SizeLinesOff) {
  const std::string graphlib =
      write32(exampleSheet(), 2, settings32(TargetFormat::Graphlib, false, "hero", "walk"));
  EXPECT_EQ(graphlib, crlfJoin(graphlibExample(false)));
  // One size line fewer for each of two sprites in three blocks: 211 - 6 = 205.
  EXPECT_EQ(crlfLines(graphlib).size(), 205u);

  const std::string genlib =
      write32(exampleSheet(), 2, settings32(TargetFormat::Genlib, false, "hero", "walk"));
  const std::vector<std::string> lines = crlfLines(genlib);
  ASSERT_EQ(lines.size(), 66u);
  EXPECT_EQ(lines[0], "hero1:        ; walk n°1");
  EXPECT_EQ(lines[1].substr(0, 7), " dc.w\t%");
  EXPECT_EQ(lines[33], "hero2:        ; walk n°2");
  for (const std::string& text : {graphlib, genlib}) {
    // Data rows hold binary digits and the headers here contain no comma, so a match could come
    // from nothing but a size line.
    EXPECT_EQ(text.find("32,4"), std::string::npos);
    EXPECT_EQ(text.find("32,2"), std::string::npos);
  }
}

// The separators differ from the 16×16 ones, and nameless sprites get their empty line in every
// Graphlib block.
TEST(Sprite32Writer, CommentOnlyAndNamelessHeaders) {
  const ColourSource blank(32, 64);
  {
    std::vector<std::string> expected{"      ; boss n°1"};
    test::appendRepeated(expected, kZeroGenlib, 32);
    expected.push_back("      ; boss n°2");
    test::appendRepeated(expected, kZeroGenlib, 32);
    EXPECT_EQ(write32(blank, 2, settings32(TargetFormat::Genlib, false, "", "boss")),
              crlfJoin(expected));
  }
  {
    std::vector<std::string> expected;
    for (const char* title : {"clair:", "foncé:", "mask:"}) {
      // Two empty lines separate the blocks, so the first title gets none. Sprite numbering
      // restarts in each block, which is why sprite 1 has no empty line of its own there.
      if (!expected.empty()) expected.insert(expected.end(), {"", ""});
      expected.push_back(title);
      test::appendRepeated(expected, kZeroLong, 32);
      expected.push_back("");
      test::appendRepeated(expected, kZeroLong, 32);
    }
    EXPECT_EQ(write32(blank, 2, settings32(TargetFormat::Graphlib, false, "")), crlfJoin(expected));
  }
  {
    const std::vector<std::string> lines =
        crlfLines(write32(blank, 1, settings32(TargetFormat::Graphlib, true, "", "x")));
    // Three blocks of header, size line and 32 rows, plus three titles and four separating lines,
    // make 109. Block starts are thus 37 lines apart, which puts the headers at 1, 38 and 75.
    ASSERT_EQ(lines.size(), 3u * 34u + 7u);
    EXPECT_EQ(lines[1], "      ; c  x n°1");
    EXPECT_EQ(lines[38], "      ; f  x n°1");
    EXPECT_EQ(lines[75], "      ; m  x n°1");
  }
}

// Sprite 1 has a black diagonal, sprite 2 a dark gray anti-diagonal, so every column of both
// halves and every row of both sprites must land in its own place.
TEST(Sprite32Writer, EachRowAndColumnInPlace) {
  ColourSource sheet(32, 64);
  for (int k = 0; k < 32; ++k) {
    sheet.paint(k, k, "B");
    sheet.paint(31 - k, 32 + k, "D");
  }
  auto oneAt = [](int column) {
    std::string digits = zeros(32);
    digits[static_cast<std::size_t>(column)] = '1';
    return digits;
  };

  std::vector<std::string> genlib;
  std::vector<std::string> light{"clair:"};
  // The separating lines are part of the dark and mask blocks, so joining the three vectors in
  // order gives the complete Graphlib text.
  std::vector<std::string> dark{"", "", "foncé:"};
  std::vector<std::string> mask{"", "", "mask:"};
  for (int n = 1; n <= 2; ++n) {
    // Pointers let one loop add the label to all four texts; Genlib has no plane letter, so its
    // label is "s1:" where Graphlib has "s1c:", "s1f:" and "s1m:".
    const std::pair<std::vector<std::string>*, const char*> labelled[] = {
        {&genlib, ""}, {&light, "c"}, {&dark, "f"}, {&mask, "m"}};
    for (const auto& [block, plane] : labelled) {
      block->push_back("s" + std::to_string(n) + plane + ":");
    }
    for (int k = 0; k < 32; ++k) {
      const std::string one = oneAt(n == 1 ? k : 31 - k);
      // Dark gray sets dark and mask but not light, so sprite 2 tells the planes apart, which the
      // black diagonal of sprite 1 cannot do.
      genlib.push_back(genlibLine(one, n == 1 ? one : zeros(32)));
      light.push_back(longLine(n == 1 ? one : zeros(32)));
      dark.push_back(longLine(one));
      mask.push_back(longLine(one));
    }
  }
  std::vector<std::string> graphlib = light;
  graphlib.insert(graphlib.end(), dark.begin(), dark.end());
  graphlib.insert(graphlib.end(), mask.begin(), mask.end());

  EXPECT_EQ(write32(sheet, 2, settings32(TargetFormat::Genlib, false, "s")), crlfJoin(genlib));
  EXPECT_EQ(write32(sheet, 2, settings32(TargetFormat::Graphlib, false, "s")), crlfJoin(graphlib));
}

TEST(Sprite32Writer, IgnoresTheSmallSpriteChoice) {
  const ColourSource sheet = exampleSheet();
  for (const TargetFormat format : {TargetFormat::Graphlib, TargetFormat::Genlib}) {
    ConvertSettings plain = settings32(format, true, "h", "w");
    // Both values are set explicitly, so the comparison covers masked on and off whatever the
    // default is.
    plain.masked = false;
    ConvertSettings other = plain;
    other.masked = true;
    EXPECT_EQ(write32(sheet, 2, other), write32(sheet, 2, plain));
  }
}

}  // namespace
}  // namespace ky
