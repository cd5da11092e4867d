/*
 * Checks the reader of sprite text both ways: sheets of seeded random pixels are written as text
 * and read back, while hand-written texts are read against rows, errors or bytes stated beside
 * them. Most checks are tables of cases, run as parameterised tests over the four layouts or over
 * the sources. The read on one thread is the reference for the threaded ones: both are reduced to
 * a comparable outcome, and sound or faulty texts must give the same one however they are cut. The
 * last part compares the scanner with what GNU as makes of the same lines, and skips the
 * assembler's share when that program is absent.
 */
#include "engine/reverse/sprite_text_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/reverse/sprite_text_scanner.h"
#include "tests/engine/fake_sources.h"
#include "tests/engine/gnu_as.h"

namespace ky {
namespace {

using test::RowSource;

// A sheet of `count` sprites of random pixels: the four shades, and transparent colours among
// which a near-gray.
RowSource randomSheet(int edge, int count, unsigned seed) {
  // The distribution below draws indices 0 to 5, both ends included, so its upper bound has to
  // follow the length of this array.
  static constexpr std::int32_t kColours[] = {kBlack,    kWhite,       kLightGray,
                                              kDarkGray, test::kGreen, test::kGray191};
  RowSource sheet(edge, edge * count);
  // The generator is seeded by the caller, so the seed printed in a failure's trace is enough to
  // draw the same sheet again with the same standard library.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pick(0, 5);
  for (int y = 0; y < edge * count; ++y)
    for (int x = 0; x < edge; ++x) sheet.set(x, y, kColours[pick(random)]);
  return sheet;
}

// Takes any pixel source, so the planes obtained by reading go through the same writer as the
// sheet they came from. That is what lets the round trip compare two texts.
std::string convert(const PixelSource& source, int count, const ConvertSettings& settings) {
  ConversionObserver quiet;
  return convertSheet(source, count, settings, quiet);
}

// One row for each text layout, with the settings that make the writer produce it. For Small sizes
// the format is carried along but optionsFor ignores it, as it ignores the mask flag for Large
// ones.
struct LayoutCase {
  const char* name;
  SpriteSize size;
  bool masked;
  TargetFormat format;
  TextLayout layout;
};

const LayoutCase kLayouts[] = {
    {"Masked16", SpriteSize::Small, true, TargetFormat::Graphlib, TextLayout::Sprite16Masked},
    {"Unmasked16", SpriteSize::Small, false, TargetFormat::Graphlib, TextLayout::Sprite16Unmasked},
    {"Graphlib", SpriteSize::Large, false, TargetFormat::Graphlib, TextLayout::Graphlib},
    {"Genlib", SpriteSize::Large, false, TargetFormat::Genlib, TextLayout::Genlib},
};

// Names, comments and size lines in every combination the writers know.
std::vector<ConvertSettings> headerVariants(const LayoutCase& c) {
  // Tests pick variants by index, so their order matters. 0 has a general name, a comment and size
  // lines; 1 has a comment alone; 2 has names per sprite and size lines; 3 has none of these.
  std::vector<ConvertSettings> variants;
  for (int v = 0; v < 4; ++v) {
    ConvertSettings s;
    s.size = c.size;
    s.masked = c.masked;
    s.format = c.format;
    s.sizeLines = v % 2 == 0;
    if (v == 0) s.generalName = "ship";
    if (v <= 1) s.comment = "vaisseau";
    if (v == 2) {
      s.naming = NamingMode::PerSprite;
      // Five names for the five sprites of the round trip, one of them empty. In the Graphlib
      // layout, names equal to block titles must not be mistaken for the titles.
      s.spriteNames = {"clair", "", "mask", "foncé", "b"};  // titles as sprite names too
    }
    variants.push_back(s);
  }
  return variants;
}

// Asks for exactly the layout of the case. The format goes with Large and the mask with Small,
// because a Small size together with a format is refused with std::invalid_argument, as
// ReadOptions checks.
LayoutOptions optionsFor(const LayoutCase& c) {
  LayoutOptions o;
  o.size = c.size;
  if (c.size == SpriteSize::Large)
    o.format = c.format;
  else
    o.masked = c.masked;
  return o;
}

std::string rows(const std::string& line, int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += line;
  return t;
}

class RoundTrip : public ::testing::TestWithParam<LayoutCase> {};

// Two things are compared: the text written again from the planes, which must be identical, and
// the class of each pixel. The text alone would miss a fault that the writer and the reader share
// and that cancels out.
TEST_P(RoundTrip, KysOwnTextGivesBackItsTextAndPixels) {
  const LayoutCase& c = GetParam();
  const int edge = ky::edge(c.size);
  constexpr int kCount = 5;
  unsigned seed = 1;
  for (const ConvertSettings& settings : headerVariants(c)) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    // The trace above has already printed the seed, so it names the one used here. The increment
    // then gives the next variant another sheet.
    const RowSource sheet = randomSheet(edge, kCount, seed++);
    const std::string text = convert(sheet, kCount, settings);
    // The first pass lets the reader find the layout from the text, the second asks for it. Both
    // must end in the same planes.
    for (const LayoutOptions& options : {LayoutOptions{}, optionsFor(c)}) {
      const SpritePlanes planes = readSpriteText(text, options);
      ASSERT_EQ(planes.layout(), c.layout);
      ASSERT_EQ(planes.count(), kCount);
      EXPECT_EQ(convert(planes, kCount, settings), text);
      for (int y = 0; y < edge * kCount; ++y) {
        for (int x = 0; x < edge; ++x) {
          PixelClass expected = classifyPixel(sheet.point(x, y));
          // Without a mask, transparent comes back white.
          if (!layoutHasMask(c.layout) && expected == PixelClass::Transparent)
            expected = PixelClass::White;
          ASSERT_EQ(planes.pixel(x, y), expected) << x << "," << y;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, RoundTrip, ::testing::ValuesIn(kLayouts),
                         [](const auto& param) { return std::string(param.param.name); });

// Hand-written text: the rows a formatter gives for row y, under a first line, and the planes
// those rows say.
struct HandCase {
  // The row function writes the text of row y and the planes function states what that text means,
  // independently of the reader. Both must draw on the same helper values, or the case contradicts
  // itself.
  const char* name;
  TextLayout layout;
  std::function<std::string(int y)> row;
  std::string head;
  std::function<RowBits(int y)> planes;
};

std::string hex(std::uint32_t v) {
  // Twelve characters hold the sign, at most eight digits and the terminator. No leading zeros are
  // written, so 0 gives $0 and 0x0111 gives $111: the reader gets values of varying length.
  char digits[12];
  std::snprintf(digits, sizeof digits, "$%X", v);
  return digits;
}
std::string lowerHex(std::uint32_t v) {
  char digits[12];
  std::snprintf(digits, sizeof digits, "$%x", v);
  return digits;
}
std::string binary(std::uint32_t v, int width) {
  // Digits go from the highest bit down, padded to the width; bits above the width are dropped.
  // With width 16, 0x4000 gives a percent sign, then 01 and fourteen zeros.
  std::string digits = "%";
  for (int b = width - 1; b >= 0; --b) digits += (v >> b) & 1u ? '1' : '0';
  return digits;
}

std::uint32_t dark16(int y) {
  // Two 16-pixel sprites take y up to 31, and 31 * 0x0111 is 0x210F, so the value still fits a
  // dc.w.
  return static_cast<std::uint32_t>(y) * 0x0111u;
}
std::uint32_t light16(int y) {
  // One light pixel that moves right by one column per row: 0x8000 at row 0, 1 at row 15, then 0
  // through the second sprite. The shift is defined up to y = 31, so a third sprite would need
  // another formula.
  return 0x8000u >> y;
}
std::uint32_t mask16(int y) {
  // Rows whose number is not a multiple of 3 clear bits 7 to 4, the pixels 8 to 11. At row 1 the
  // dark plane is 0x0111, with bit 4 set under the cleared mask: the row comparison thus also
  // checks that the reader keeps plane bits that the mask hides.
  return y % 3 == 0 ? 0xFFFFu : 0xFF0Fu;
}
std::uint32_t word32(int y, std::uint32_t salt) {
  // The unsigned product wraps modulo 2^32, which is well defined, and the odd factor keeps the
  // rows different from each other. The salt separates the planes, so two planes swapped by the
  // reader show up. With y = 0 and salt 1 the value is 0x9E3779B8.
  return (0x9E3779B9u * static_cast<std::uint32_t>(y + 1)) ^ salt;
}

std::string text(const HandCase& c, int rows) {
  std::string t = c.head;
  for (int y = 0; y < rows; ++y) t += c.row(y);
  return t;
}

// One whole block of a single sprite: the title, its size line and 32 longs. The salt identifies
// the plane, so the test can tell which title feeds which one.
std::string graphlibBlock(const char* title, std::uint32_t salt) {
  std::string t = std::string(title) + "\n  DC.W 32,4\n";
  for (int y = 0; y < 32; ++y) t += "\tdc.l " + hex(word32(y, salt)) + "\n";
  return t;
}

const HandCase kHandCases[] = {
    {"HexDecimalBinaryLabelWithoutColonCommentAfterASpace", TextLayout::Sprite16Masked,
     [](int y) {
       // The three values are mask, dark and light, each in another base. The text after the
       // spaces holds a comma and digits on purpose: if the reader went on past the first space,
       // it would find extra values.
       return "    DC.W " + hex(mask16(y)) + "," + std::to_string(dark16(y)) + "," +
              binary(light16(y), 16) + "  after a space, a comment, 1,2\n";
     },
     "ship\n",
     [](int y) {
       return RowBits{16, mask16(y), dark16(y), light16(y)};
     }},
    {"CrLfTabsCommentsAndEmptyLines", TextLayout::Sprite16Unmasked,
     [](int y) {
       // Row 4 is preceded by an empty line and a comment line, which must neither count as rows
       // nor end the sprite. Without a mask column the expected mask is all ones.
       return (y == 4 ? std::string("\r\n* a comment line\r\n") : std::string()) + "\tdc.w\t" +
              lowerHex(dark16(y)) + "," + std::to_string(light16(y)) + "\t; row\r\n";
     },
     "ship:   ; vaisseau\r\n",
     [](int y) {
       return RowBits{16, 0xFFFF, dark16(y), light16(y)};
     }},
    {"LabelOnTheLineIndentedStarComment", TextLayout::Sprite16Masked,
     [](int y) {
       // Only the first row shares its line with the label; each later one follows an indented
       // star comment. The sixteen binary ones are the mask 0xFFFF and %0 is an empty dark plane.
       return (y == 0 ? std::string("sprite1: ") : std::string("\t* row\n\t")) +
              "dc.W %1111111111111111,%0," + std::to_string(light16(y)) + "\n";
     },
     "",
     [](int y) {
       return RowBits{16, 0xFFFF, 0, light16(y)};
     }},
    {"GenlibUpperCaseWithSizeLine", TextLayout::Genlib,
     [](int y) {
       // Genlib interleaves the planes by halves: dark high, light high, dark low, light low. At y
       // = 0 the planes are 0x9E3779B8 and 0x9E3779BB, so the line holds $9E37,$9E37,$79B8,31163.
       const std::uint32_t d = word32(y, 1), l = word32(y, 2);
       return " DC.W " + hex(d >> 16) + "," + hex(l >> 16) + "," + hex(d & 0xFFFF) + "," +
              std::to_string(l & 0xFFFF) + "\n";
     },
     "Hero\n DC.B 32,2\n",
     [](int y) {
       return RowBits{32, 0xFFFFFFFF, word32(y, 1), word32(y, 2)};
     }},
};

class HandWritten : public ::testing::TestWithParam<HandCase> {};

// Compares the raw planes rather than pixel classes, so a difference under a cleared mask is
// caught too. The loop follows the height that was read: callers have to check the number of
// sprites themselves if it matters.
void expectRows(const SpritePlanes& planes, const std::function<RowBits(int)>& expected) {
  for (int y = 0; y < planes.height(); ++y) {
    const RowBits want = expected(y);
    const RowBits& got = planes.row(y);
    EXPECT_EQ(got.size, want.size) << "row " << y;
    EXPECT_EQ(got.mask, want.mask) << "row " << y;
    EXPECT_EQ(got.dark, want.dark) << "row " << y;
    EXPECT_EQ(got.light, want.light) << "row " << y;
  }
}

TEST_P(HandWritten, GivesThePixelsItSays) {
  const HandCase& c = GetParam();
  const int edge = ky::edge(layoutSize(c.layout));
  // Two sprites rather than one, so that the passage from one to the next is covered. The empty
  // options leave the layout to be found from the text.
  const SpritePlanes planes = readSpriteText(text(c, 2 * edge), {});
  EXPECT_EQ(planes.layout(), c.layout);
  ASSERT_EQ(planes.count(), 2);
  expectRows(planes, c.planes);
}

INSTANTIATE_TEST_SUITE_P(Sources, HandWritten, ::testing::ValuesIn(kHandCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(HandWrittenGraphlib, BlocksInAnyCaseWithCommentsGiveTheirPlanes) {
  const std::string t = "* sprite\n" + graphlibBlock("CLAIR:", 1) + "\n" +
                        graphlibBlock("foncé", 2) + "; mask next\n" + graphlibBlock("mask:", 3);
  const SpritePlanes planes = readSpriteText(t, {});
  EXPECT_EQ(planes.layout(), TextLayout::Graphlib);
  // The salts say which title is which plane: clair is light (1), foncé is dark (2) and mask is
  // the mask (3). RowBits takes them as size, mask, dark, light, the reverse of their order in the
  // text.
  expectRows(planes, [](int y) { return RowBits{32, word32(y, 3), word32(y, 2), word32(y, 1)}; });
}

TEST(HandWrittenMask, ClearedMaskIsTransparentWhateverThePlanes) {
  std::string t;
  // The leftmost pixel is the highest bit. $7FFF clears it in the mask, so pixel 0 is transparent
  // although both planes have it set, while pixel 1 has mask, dark and light set and is black.
  // Sixteen rows are needed for the sprite to be whole.
  for (int y = 0; y < 16; ++y) t += " dc.w $7FFF,$FFFF,$FFFF\n";
  const SpritePlanes planes = readSpriteText(t, {});
  EXPECT_EQ(planes.pixel(0, 0), PixelClass::Transparent);
  EXPECT_EQ(planes.pixel(1, 0), PixelClass::Black);
  EXPECT_EQ(planes.point(0, 0), SpritePlanes::kTransparentColour);
}

TEST(HandWrittenTitleName, SizeLineOrFirstRowTheNextLineTells) {
  // These two lines are ambiguous: 32,4 may be a Graphlib size line or the first row of an
  // unmasked 16-pixel sprite whose name happens to be a title.
  const std::string sizeLine = "clair:\n dc.w 32,4\n";
  // Followed by dc.w rows, the line is a row: it makes 16 with the 15 added here, and its values
  // come back as dark 32 and light 4.
  const SpritePlanes small = readSpriteText(sizeLine + rows(" dc.w 1,2\n", 15), {});
  EXPECT_EQ(small.layout(), TextLayout::Sprite16Unmasked);
  ASSERT_EQ(small.count(), 1);
  EXPECT_EQ(small.row(0).dark, 32u);
  EXPECT_EQ(small.row(0).light, 4u);

  const std::string block = rows(" dc.l 1\n", 32);
  // Followed by dc.l rows, the same line is a size line. It adds no row, so three blocks of 32
  // longs make one sprite.
  const SpritePlanes large =
      readSpriteText(sizeLine + block + "foncé:\n" + block + "mask:\n" + block, {});
  EXPECT_EQ(large.layout(), TextLayout::Graphlib);
  EXPECT_EQ(large.count(), 1);
}

struct ErrorCase {
  // Line numbers count from 1. The reason may be a part of the message: the test searches for it
  // and does not compare the whole.
  const char* name;
  std::string text;
  LayoutOptions options;
  int line;
  std::string reason;
};

// These strings have to stay above kErrors. Objects of one source file are initialised in the
// order they are defined, and the table copies and repeats them while it is being built.
const std::string kMaskedRow = " dc.w\t%1,%0,%0\r\n";
const std::string kLongRow = " dc.l\t%1\n";
LayoutOptions size(SpriteSize s) {
  return {s, std::nullopt, std::nullopt};
}
LayoutOptions maskedOnly() {
  return {std::nullopt, std::nullopt, true};
}

const std::string kZeroAssumed =
    "valeur manquante après une virgule dans une ligne dc.w: l'assembleur y mettrait un zéro";

const ErrorCase kErrors[] = {
    {"Illegible", kMaskedRow + " dc.w\t%10x1,%0,%0\n", {}, 2, "valeur illisible « %10x1 »"},
    {"IllegibleDecimal", " dc.w 12a,1\n", {}, 1, "valeur illisible « 12a »"},
    {"LoneSign", " dc.w $,1\n", {}, 1, "valeur illisible « $ »"},
    {"MissingValue", " dc.w\t%1,,%0\n", {}, 1, kZeroAssumed},
    {"SpaceAfterAComma", " dc.w\t%1, %0\n", {}, 1, kZeroAssumed},
    {"CommaLast", " dc.w\t%1,%0,\n", {}, 1, kZeroAssumed},
    {"DirectiveInTheFirstColumn",
     "dc.w 1,2,3\n",
     {},
     1,
     "directive « dc.w » en début de ligne: l'assembleur la lit comme une étiquette (la décaler "
     "d'une espace ou d'une tabulation)"},
    {"NoValues", " dc.w\n", {}, 1, "valeur manquante dans une ligne dc.w"},
    {"TooWideWord", " dc.w $10000,0\n", {}, 1, "valeur « $10000 » trop grande pour dc.w (16 bits)"},
    {"TooWideLong",
     "clair:\n dc.l %1" + std::string(32, '0') + "\n",
     {},
     2,
     "trop grande pour dc.l (32 bits)"},
    {"TooWideHugeDecimal", " dc.w 99999999999999999999999,0\n", {}, 1, "trop grande pour dc.w"},
    {"TooWideByte", " dc.b 256,2\n", {}, 1, "valeur « 256 » trop grande pour dc.b (8 bits)"},
    {"UnknownDirective", kMaskedRow + "\teven\n", {}, 2, "directive inconnue « even »"},
    {"TextRightAfterAValue", " dc.w 1,2x\n", {}, 1, "valeur illisible « 2x »"},
    {"RowsNotWholeSprites",
     rows(kMaskedRow, 17),
     {},
     17,
     "17 lignes de sprite: pas un multiple de 16"},
    {"GraphlibBlocksDiffer",
     "clair:\n" + rows(kLongRow, 32) + "foncé:\n" + rows(kLongRow, 31) + "mask:\n" +
         rows(kLongRow, 32),
     {},
     34,
     "bloc « foncé: » de 31 lignes, « clair: » en a 32"},
    {"GraphlibBlockMissing",
     "clair:\n" + rows(kLongRow, 32) + "mask:\n" + rows(kLongRow, 32),
     {},
     66,
     "bloc « foncé: » manquant"},
    {"GraphlibBlockRepeated",
     "clair:\n" + rows(kLongRow, 32) + "clair:\n",
     {},
     34,
     "bloc « clair: » répété"},
    {"GraphlibRowsOutsideBlocks", kLongRow, {}, 1, "ligne hors des blocs"},
    {"GraphlibWrongSizeLine", "clair:\n dc.w 32,2\n", size(SpriteSize::Large), 2,
     "ligne de taille « 32,4 »"},
    {"GenlibWrongSizeLine", " dc.b 16,2\n", {}, 1, "ligne de taille « 32,2 »"},
    {"LayoutChangesHalfway",
     rows(kMaskedRow, 2) + " dc.w 1,2\n",
     {},
     3,
     "2 valeurs dans une ligne dc.w, 3 attendues (16×16 masqué)"},
    {"LongRowInSmallLayout", kMaskedRow + kLongRow, {}, 2, "ligne dc.l inattendue (16×16 masqué)"},
    {"NoLayoutHasThatManyValues", " dc.w 1,2,3,4,5\n", {}, 1, "5 valeurs dans une ligne dc.w"},
    {"SmallTextAsked32", kMaskedRow, size(SpriteSize::Large), 1,
     "ligne au format 16×16 masqué, mais 32×32 demandé"},
    {"GraphlibAsked16", "clair:\n" + kLongRow, size(SpriteSize::Small), 2,
     "ligne au format 32×32 Graphlib, mais 16×16 demandé"},
    {"GenlibAskedMasked", " dc.w 1,2,3,4\n", maskedOnly(), 1,
     "4 valeurs dans une ligne dc.w, 3 attendues (16×16 masqué)"},
    // One of a kind is said in the singular.
    {"OneRow", kMaskedRow, {}, 1, "1 ligne de sprite: pas un multiple de 16"},
    {"OneValue", " dc.w 1\n", {}, 1, "1 valeur dans une ligne dc.w (2, 3 ou 4 attendues)"},
    {"OneValueLater",
     kMaskedRow + " dc.w 1\n",
     {},
     2,
     "1 valeur dans une ligne dc.w, 3 attendues (16×16 masqué)"},
    {"GraphlibBlockOfOneRow",
     "clair:\n" + rows(kLongRow, 32) + "foncé:\n" + kLongRow + "mask:\n" + rows(kLongRow, 32),
     {},
     34,
     "bloc « foncé: » de 1 ligne, « clair: » en a 32"},
    {"Empty", "", {}, 1, "texte vide"},
    {"CommentsOnly", "; rien\n\n* toujours rien\n", {}, 3, "aucune ligne de sprite"},
};

class ReadError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ReadError, NamesTheLineAndTheReason) {
  const ErrorCase& c = GetParam();
  try {
    readSpriteText(c.text, c.options);
    // FAIL returns from the test, so a text read without error does not reach the checks of the
    // handler. An exception of another type is not caught here and fails the test as well.
    FAIL() << "read without error";
  } catch (const SpriteTextError& e) {
    EXPECT_EQ(e.line(), c.line);
    EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, ReadError, ::testing::ValuesIn(kErrors),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ReadLimit, StopsAtTheLineThatPassesIt) {
  try {
    // The limit of 256 pixels allows 16 rows of 16, so row 17 is the first too many. The text has
    // 32 rows, two whole sprites, so the number of rows cannot be the cause of the refusal.
    readSpriteText(rows(kMaskedRow, 32), {}, 16 * 16);
    FAIL() << "read without error";
  } catch (const SpriteTextError& e) {
    EXPECT_EQ(e.line(), 17);
    EXPECT_STREQ(e.what(), "texte trop long: l'image dépasserait 256 pixels");
  }
}

TEST(ReadOptions, BothSizesAtOnceAreRefused) {
  const LayoutOptions both{SpriteSize::Small, TargetFormat::Genlib, std::nullopt};
  EXPECT_THROW(readSpriteText(kMaskedRow, both), std::invalid_argument);
}

// ---- read in parts on threads --------------------------------------------------------------

// What a read gives: the layout and every row, or the line and the reason of its error.
struct Outcome {
  // Doubles as the sign of success: it is set when the read gave planes and empty when it threw.
  // The line stays 0 and the reason empty in the first case, the rows stay empty in the second,
  // and the defaulted comparison covers all four members.
  std::optional<TextLayout> layout;
  std::vector<std::array<std::uint32_t, 4>> rows;
  int line = 0;
  std::string reason;
  bool operator==(const Outcome&) const = default;
};

// Turns a read into a value so that two reads can be compared whether they succeed or fail.
// SpriteTextError alone is turned into an outcome; any other exception goes through and fails the
// test.
Outcome outcome(const std::function<SpritePlanes()>& read) {
  Outcome o;
  try {
    const SpritePlanes planes = read();
    o.layout = planes.layout();
    for (int y = 0; y < planes.height(); ++y) {
      const RowBits& r = planes.row(y);
      o.rows.push_back({static_cast<std::uint32_t>(r.size), r.mask, r.dark, r.light});
    }
  } catch (const SpriteTextError& e) {
    o.line = e.line();
    o.reason = e.what();
  }
  return o;
}

// Parts from one line each to a few hundred bytes: their borders fall inside sprites, between a
// name and its rows, on size lines, comments and Graphlib's titles.
const ReadThreads kSplits[] = {{2, 1}, {3, 23}, {8, 61}, {4, 400}};

// The read on one thread; the threaded reads are checked against it.
Outcome expectSameOnThreads(const std::string& text, const LayoutOptions& options,
                            std::uint64_t maxPixels = std::numeric_limits<std::uint64_t>::max()) {
  const Outcome one = outcome([&] { return readSpriteText(text, options, maxPixels); });
  // Reading again on one thread is allowed when the parts do not work out, so equal outcomes here
  // do not prove that the text was really read in parts. The second check in the loop does.
  for (const ReadThreads& threads : kSplits) {
    const Outcome many = outcome([&] { return readSpriteText(text, options, maxPixels, threads); });
    EXPECT_TRUE(many == one) << threads.threads << " threads, parts of " << threads.partBytes
                             << " bytes: line " << many.line << " « " << many.reason
                             << " » against line " << one.line << " « " << one.reason << " »";
    // Before any read again on one thread: a sound text is read in parts, a faulty one never
    // gives planes.
    std::optional<SpritePlanes> parts;
    // An exception and an empty result both leave this empty, and either will do for a faulty
    // text. Which error the user gets is checked by the comparison above.
    try {
      parts = readSpriteTextInParts(text, options, maxPixels, threads);
    } catch (const SpriteTextError&) {
    }
    if (one.layout) {
      // The test for a value comes first because the lambda moves the planes out of the optional.
      EXPECT_TRUE(parts && outcome([&] { return std::move(*parts); }) == one)
          << "not read in parts of " << threads.partBytes << " bytes";
    } else {
      EXPECT_FALSE(parts) << "read in parts of " << threads.partBytes << " bytes";
    }
  }
  return one;
}

// Ky's text with what hand-written sources add at line starts: comments, empty lines, another
// label, LF for CR LF here and there, a byte order mark.
std::string decorated(const std::string& text, unsigned seed) {
  static const char* const kExtras[] = {"* note\r\n", "\t; rien\n", "\n", "autre\n", "\r\n"};
  std::mt19937 random(seed);
  // An odd seed adds the byte order mark and an even one does not, so calling with seed and seed +
  // 1 covers both.
  std::string out = seed % 2 ? "\xEF\xBB\xBF" : "";
  std::size_t start = 0;
  while (start < text.size()) {
    // One past the newline of the current line. If the last line has none, find gives npos, the
    // minimum brings it down to the last character, and the end becomes the size of the text,
    // which stops the loop.
    const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
    if (random() % 5 == 0) out += kExtras[random() % std::size(kExtras)];
    std::string line = text.substr(start, end - start);
    // Drops the CR of about one CR LF in three, which leaves a file with mixed line endings. The
    // length is tested first because a line of one character has no second to last one.
    if (line.size() > 1 && line[line.size() - 2] == '\r' && random() % 3 == 0)
      line.erase(line.size() - 2, 1);
    out += line;
    start = end;
  }
  return out;
}

// Lines that never settle a layout are read once, to their end, whatever the threads: on eight
// the refusal takes the time of one (it took two reads before), and says the same.
TEST(ReadTime, NoSpriteLineIsReadOnceOnAnyThreads) {
  using Clock = std::chrono::steady_clock;
  // About 16.8 million empty lines: no line ever settles a layout, so the whole text has to be
  // gone through before it can be refused.
  const std::string text(std::size_t{16} << 20, '\n');
  // Keeps the fastest of three rounds, since other load on the machine can only lengthen a round.
  // The outcome handed back is that of the last one.
  const auto best = [&](const std::function<Outcome()>& read, Outcome& said) {
    auto fastest = Clock::duration::max();
    for (int round = 0; round < 3; ++round) {
      const Clock::time_point start = Clock::now();
      said = read();
      fastest = std::min(fastest, Clock::now() - start);
    }
    return fastest;
  };
  Outcome one;
  Outcome many;
  const auto alone = best([&] { return outcome([&] { return readSpriteText(text, {}); }); }, one);
  const ReadThreads threads{8, 0};
  const auto shared = best(
      [&] {
        return outcome([&] {
          return readSpriteText(text, {}, std::numeric_limits<std::uint64_t>::max(), threads);
        });
      },
      many);
  EXPECT_EQ(one.reason, "aucune ligne de sprite (dc.w ou dc.l)");
  EXPECT_TRUE(many == one) << many.line << " " << many.reason;
  // The margin lies between one read and two. If one read takes 100 ms the limit is 170 ms, which
  // two reads of 100 ms would pass; the fixed 20 ms absorb the cost of starting threads when reads
  // are short.
  EXPECT_LT(shared, alone * 3 / 2 + std::chrono::milliseconds(20));
}

class ThreadedRead : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ThreadedRead, GivesTheRowsOfOneThread) {
  const LayoutCase& c = GetParam();
  unsigned seed = 1;
  for (const ConvertSettings& settings : headerVariants(c)) {
    const RowSource sheet = randomSheet(ky::edge(c.size), 6, seed);
    const std::string text = convert(sheet, 6, settings);
    // The text as Ky writes it, then two decorated forms, one of which starts with a byte order
    // mark since their seeds differ by one.
    for (const std::string& variant : {text, decorated(text, seed), decorated(text, seed + 1)}) {
      for (const LayoutOptions& options : {LayoutOptions{}, optionsFor(c)}) {
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << ", options " << options.size.has_value());
        const Outcome one = expectSameOnThreads(variant, options);
        // Equal outcomes would also be reached if every read refused the text, so the layout is
        // checked too.
        ASSERT_EQ(one.layout, c.layout) << one.line << " " << one.reason;
      }
    }
    ++seed;
  }
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, ThreadedRead, ::testing::ValuesIn(kLayouts),
                         [](const auto& param) { return std::string(param.param.name); });

// Enough Graphlib rows for the join to make them in several slices on the threads, their borders
// inside sprites and far from the parts' own.
TEST(ThreadedRead, GraphlibJoinedInSlicesGivesTheRowsOfOneThread) {
  constexpr int kSprites = 1600;
  // Index 2 is the Graphlib case and variant 3 has no names, comments or size lines; both depend
  // on the order of their lists. With 1600 sprites, each of the three blocks holds 51200 rows.
  ConvertSettings settings = headerVariants(kLayouts[2])[3];
  const RowSource sheet = randomSheet(32, kSprites, 99);
  const std::string text = decorated(convert(sheet, kSprites, settings), 5);
  const Outcome one = outcome([&] { return readSpriteText(text, {}); });
  ASSERT_EQ(one.layout, TextLayout::Graphlib) << one.line << " " << one.reason;
  for (const ReadThreads& threads : {ReadThreads{4, 70001}, ReadThreads{3, 0}}) {
    const Outcome many = outcome([&] {
      return readSpriteText(text, {}, std::numeric_limits<std::uint64_t>::max(), threads);
    });
    EXPECT_TRUE(many == one) << threads.threads << " threads: " << many.reason;
  }
}

// A line replaced, removed or added at a given line of Ky's text: a fault in some part.
struct Fault {
  const char* name;
  std::string line;  // what stands at the line; empty: the line is removed
  bool replaces;
};

// The same list is applied to the four layouts, so an entry is not a fault everywhere: a Genlib
// size line, for one, is at home before a Genlib sprite. The test therefore asks for equal
// outcomes, and for some errors over the whole list, not for an error each time.
const Fault kFaults[] = {
    {"Illegible", " dc.w\t%1x,%0,%0\n", true},
    {"TooWide", " dc.l\t$123456789\n", true},
    {"UnknownDirective", "\teven\n", false},
    {"TooManyValues", " dc.w 1,2,3,4,5\n", true},
    {"WordInLongs", " dc.w 1,2\n", true},
    {"LongInWords", " dc.l 1\n", false},
    {"SizeLineOfTheOtherFormat", " dc.b 32,2\n", false},
    {"GraphlibSizeLine", " dc.w 32,4\n", false},
    {"RowRemoved", "", true},
    {"RowAdded", " dc.l %1\n", false},
    {"Title", "clair:\n", false},
    {"OtherTitle", "mask\n", false},
};

class ThreadedFault : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ThreadedFault, GivesTheErrorOfOneThread) {
  const LayoutCase& c = GetParam();
  ConvertSettings settings = headerVariants(c)[0];
  const std::string text = convert(randomSheet(ky::edge(c.size), 4, 9), 4, settings);
  std::vector<std::size_t> starts;
  // Collects the offset at which each line starts. The loop relies on the text ending with a
  // newline: the last step then lands on the size and stops. Without it, find would give npos,
  // npos + 1 is 0, and the loop would start over.
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) starts.push_back(at);
  int errors = 0;
  for (const Fault& fault : kFaults) {
    // At the first line, at the last and in between, once and again further on: the first wins.
    for (const std::size_t line :
         {std::size_t{0}, starts.size() / 3, starts.size() * 2 / 3, starts.size() - 1}) {
      for (const bool twice : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << fault.name << " at line " << line + 1 << (twice ? " and further" : ""));
        std::string faulty = text;
        // The later edit comes first. A replacement can change the length of the text, so editing
        // the earlier line first would make the offset of the later one wrong.
        for (std::size_t at :
             twice ? std::vector{starts.back(), starts[line]} : std::vector{starts[line]}) {
          const std::size_t end = faulty.find('\n', at) + 1;
          // A length of 0 inserts the line before the one that stands there. Otherwise the line
          // goes, newline included, and an empty replacement removes it altogether.
          faulty.replace(at, fault.replaces ? end - at : 0, fault.line);
        }
        errors += expectSameOnThreads(faulty, {}).layout ? 0 : 1;
        errors += expectSameOnThreads(faulty, optionsFor(c)).layout ? 0 : 1;
      }
    }
  }
  // Guards against a list whose entries have all become harmless, in which case the comparisons
  // would pass without testing an error.
  EXPECT_GT(errors, 0);
}

TEST_P(ThreadedFault, StopsAtTheLineThatPassesTheLimit) {
  const LayoutCase& c = GetParam();
  const int edge = ky::edge(c.size);
  const std::string text = convert(randomSheet(edge, 5, 4), 5, headerVariants(c)[1]);
  // The text has 80 or 160 rows. Steps of 7 from 1 end at 78 and 155, so the limit stays below the
  // full height and each read must fail. Another step or number of sprites could reach the full
  // height, where the text fits.
  for (std::uint64_t rows = 1; rows <= 5 * static_cast<std::uint64_t>(edge); rows += 7) {
    SCOPED_TRACE(testing::Message() << rows << " rows at most");
    const Outcome one = expectSameOnThreads(text, {}, rows * static_cast<std::uint64_t>(edge));
    EXPECT_FALSE(one.layout);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, ThreadedFault, ::testing::ValuesIn(kLayouts),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- as the assembler reads it -----------------------------------------------------------------

// Size lines stand before a sprite, one at most; the assembler puts their bytes wherever they are.
struct SizeCase {
  const char* name;
  std::string text;
  // Zero matches the line of an outcome without error, so cases that are read and cases that are
  // refused go through the same two comparisons. The reason is compared whole here, unlike in
  // ErrorCase.
  int line;  // of the refusal; 0: read
  std::string reason;
};

std::string genlibRows(int n) {
  return rows(" dc.w\t%1,%0,%1,%0\n", n);
}
// Overload for a body given as text. It adds no size line of its own, so the cases decide where
// those stand.
std::string graphlibBlock(const char* title, const std::string& body) {
  return std::string(title) + "\n" + body;
}

TEST(SizeLines, OnlyBeforeASprite) {
  const std::string dcb = " dc.b\t32,2\n";
  const std::string dcw = " dc.w\t32,4\n";
  const std::string longs = rows(" dc.l\t%1\n", 32);
  const SizeCase cases[] = {
      {"GenlibBeforeEachSprite", "a:\n" + dcb + genlibRows(32) + dcb + genlibRows(32), 0, ""},
      {"GenlibInASprite", "a:\n" + genlibRows(10) + dcb + genlibRows(22), 12,
       "ligne de taille au milieu d'un sprite, après sa ligne 10: elle n'a sa place qu'avant un "
       "sprite (32×32 Genlib)"},
      {"GenlibTwiceBeforeOne", "a:\n" + dcb + dcb + genlibRows(32), 3,
       "deuxième ligne de taille avant le même sprite (32×32 Genlib)"},
      {"GenlibAfterTheLast", genlibRows(32) + dcb, 33,
       "ligne de taille sans sprite après elle (32×32 Genlib)"},
      {"GraphlibBeforeEachSprite",
       graphlibBlock("clair:", dcw + longs + dcw + longs) +
           graphlibBlock("foncé:", dcw + longs + dcw + longs) +
           graphlibBlock("mask:", dcw + longs + dcw + longs),
       0, ""},
      {"GraphlibInASpriteOfTheDarkBlock",
       graphlibBlock("clair:", longs) +
           graphlibBlock("foncé:", rows(" dc.l\t%1\n", 5) + dcw + rows(" dc.l\t%1\n", 27)) +
           graphlibBlock("mask:", longs),
       40,
       "ligne de taille au milieu d'un sprite, après sa ligne 5: elle n'a sa place qu'avant un "
       "sprite (32×32 Graphlib)"},
      {"GraphlibAfterTheLastOfABlock",
       graphlibBlock("clair:", longs + dcw) + graphlibBlock("foncé:", longs) +
           graphlibBlock("mask:", longs),
       34, "ligne de taille sans sprite après elle (32×32 Graphlib)"},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome one = expectSameOnThreads(c.text, {});
    EXPECT_EQ(one.line, c.line);
    EXPECT_EQ(one.reason, c.reason);
  }
}

// The dark block's title as editors leave it: any case, with or without its accent, the accent
// precomposed or combining, the file in UTF-8 or Latin-1.
TEST(GraphlibTitles, AsEditorsLeaveThem) {
  const std::string longs = rows(" dc.l\t%1\n", 32);
  for (const char* dark : {"foncé:", "FONCÉ:", "fonce:", "Fonce:", "fonce\u0301:", "FONCE\u0301:",
                           "fonc\xE9:", "FONC\xC9:", "  Foncé:"}) {
    const std::string text = "CLAIR:\n" + longs + dark + "\n" + longs + "Mask\n" + longs;
    const Outcome one = expectSameOnThreads(text, {});
    EXPECT_EQ(one.layout, TextLayout::Graphlib) << dark << ": " << one.reason;
  }
  // The tolerance stops at the word itself: foncée is not taken for the title, so the dark block
  // is reported missing.
  const std::string text = "clair:\n" + longs + "foncée:\n" + longs + "mask:\n" + longs;
  EXPECT_EQ(expectSameOnThreads(text, {}).reason, "bloc « foncé: » manquant");
}

// One line each, with what GNU as --mri makes of it: its bytes, or a message. Ky reads the values
// the assembler assembles, and refuses a line the assembler warns about or refuses.
struct MriLine {
  const char* line;
  const char* bytes;        // as the assembler puts them, in hexadecimal
  bool assemblerComplains;  // a warning ("zero assumed for missing expression") or an error
  std::vector<std::uint32_t> values;  // as Ky reads them; empty: refused (or no data)
};

// A space ends the operands. After a complete value the rest is a comment, so "1 ,2" gives one
// word without complaint; right after a comma the assembler puts a zero and warns, so "$FFFF, 0,
// 0" gives two words and Ky refuses it. A directive in the first column is taken for a label.
const MriLine kMriLines[] = {
    {" dc.w $FFFF,0,0", "ffff00000000", false, {0xFFFF, 0, 0}},
    {" dc.w $FFFF, 0, 0", "ffff0000", true, {}},
    {" dc.w 1 ,2", "0001", false, {1}},
    {" dc.w 1,2 ; c", "00010002", false, {1, 2}},
    {" dc.w 1,2 junk after a space", "00010002", false, {1, 2}},
    {" dc.w 1,2\tjunk, 3", "00010002", false, {1, 2}},
    {" DC.W %101,$F", "0005000f", false, {5, 15}},
    {" dc.w\t\t1,2", "00010002", false, {1, 2}},
    {" dc.w 1,", "00010000", true, {}},
    {" dc.w ,1", "00000001", true, {}},
    {" dc.w 1,,2", "000100000002", true, {}},
    {" dc.w 65536", "0000", true, {}},
    {" dc.l %11111111111111111111111111111111", "ffffffff", false, {0xFFFFFFFF}},
    {" dc.b 32,2", "2002", false, {32, 2}},
    {"lab dc.w 1", "0001", false, {1}},
    {"lab: dc.w 1", "0001", false, {1}},
    {" lab: dc.w 1", "0001", false, {1}},
    {"dc.w 1", "", true, {}},
    {"\t* an indented comment, 1,2", "", false, {}},
    {"* a comment", "", false, {}},
};

// Writes the values as the 68000 stores them, high byte first, in the width of the directive. The
// word 5 gives 0005 and the bytes 32,2 give 2002, the notation of the table.
std::string hexBytes(const DataLine& data) {
  const int width = data.directive == Directive::Byte   ? 1
                    : data.directive == Directive::Word ? 2
                                                        : 4;
  std::string out;
  for (int i = 0; i < data.count; ++i)
    for (int b = width - 1; b >= 0; --b) {
      char byte[3];
      std::snprintf(byte, sizeof byte, "%02x",
                    (data.values[static_cast<std::size_t>(i)] >> (8 * b)) & 0xFF);
      out += byte;
    }
  return out;
}

TEST(MriReading, EachLineAsTheAssemblerReadsIt) {
  for (const MriLine& c : kMriLines) {
    SpriteTextScanner scanner(c.line);
    ScannedLine scanned;
    std::vector<std::uint32_t> values;
    bool refused = false;
    try {
      ASSERT_TRUE(scanner.next(scanned));
      // The values are copied after the scan has succeeded. A refused line throws before this
      // point and leaves the list empty, as the table expects.
      for (int i = 0; scanned.hasData && i < scanned.data.count; ++i)
        values.push_back(scanned.data.values[static_cast<std::size_t>(i)]);
      if (scanned.hasData) {
        EXPECT_EQ(hexBytes(scanned.data), c.bytes) << c.line;
      }
    } catch (const SpriteTextError&) {
      refused = true;
    }
    EXPECT_EQ(values, c.values) << c.line;
    EXPECT_EQ(refused, c.assemblerComplains) << c.line;
  }
}

TEST(MriReading, TheAssemblerAgreesWithTheTable) {
  if (!test::haveMriAssembler()) GTEST_SKIP() << "m68k-linux-gnu-as missing";
  for (const MriLine& c : kMriLines) {
    const auto as = test::assembleMri(std::string(c.line) + "\n");
    ASSERT_TRUE(as);
    EXPECT_EQ(!as->clean(), c.assemblerComplains) << c.line << ": " << as->messages;
    // A warning leaves the exit status at 0, so the bytes of such lines are still compared. After
    // an error there is no output to compare.
    if (as->exitStatus != 0) continue;
    std::string hex;
    for (const char ch : as->bytes) {
      char byte[3];
      // The cast matters where char is signed: a byte such as 0x9E would otherwise be extended to
      // ffffff9e and cut to "ff" by the small buffer.
      std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(ch));
      hex += byte;
    }
    EXPECT_EQ(hex, c.bytes) << c.line;
  }
}

// Appends the low 16 bits, high byte first, as dc.w stores them. Higher bits are dropped, so a
// half of a long has to be shifted down by the caller.
void putWord(std::string& out, std::uint32_t v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}

// What Ky writes, assembled: the bytes are the rows Ky reads back, in the text's order (Graphlib
// is left out: GNU as keeps "mask" for a register, and its title "mask:" does not assemble).
TEST(MriReading, KysTextAssemblesToTheRowsItReadsBack) {
  if (!test::haveMriAssembler()) GTEST_SKIP() << "m68k-linux-gnu-as missing";
  for (const LayoutCase& c : kLayouts) {
    if (c.layout == TextLayout::Graphlib) continue;
    // Variant 2 is not in the list; it names a sprite "mask", the word that GNU as keeps for a
    // register.
    for (const int v : {0, 1, 3}) {
      const ConvertSettings settings = headerVariants(c)[static_cast<std::size_t>(v)];
      const RowSource sheet = randomSheet(ky::edge(c.size), 3, 7);
      const std::string text = convert(sheet, 3, settings);
      const SpritePlanes planes = readSpriteText(text, {});
      std::string expected;
      for (int y = 0; y < planes.height(); ++y) {
        const RowBits& r = planes.row(y);
        if (c.layout == TextLayout::Genlib) {
          // The bytes 32 and 2 of the Genlib size line, before the first row of each sprite.
          // Neither is zero, so appending them as a C string keeps both. For the 16-pixel layouts
          // no such bytes are expected, whatever the setting.
          if (y % 32 == 0 && settings.sizeLines) expected += "\x20\x02";
          // The order of the words in a Genlib line: both high halves, dark then light, and then
          // both low halves.
          for (const std::uint32_t w :
               {r.dark >> 16, r.light >> 16, r.dark & 0xFFFF, r.light & 0xFFFF})
            putWord(expected, w);
        } else {
          // The unmasked layout has no mask column, so its rows are two words instead of three.
          // The mask that the reader fills in for it must not be expected from the assembler.
          if (c.masked) putWord(expected, r.mask);
          putWord(expected, r.dark);
          putWord(expected, r.light);
        }
      }
      const auto as = test::assembleMri(text);
      ASSERT_TRUE(as);
      EXPECT_TRUE(as->clean()) << c.name << " " << v << ": " << as->messages;
      EXPECT_TRUE(as->bytes == expected) << c.name << " " << v;
    }
  }
}
}  // namespace
}  // namespace ky
