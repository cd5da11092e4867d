/*
 * Checks how sprite names are chosen and how a name, a comment and a sprite number become header
 * lines. spriteName and defaultSpriteNames are tested on their own; buildHeader is then given the
 * name as an argument, and each case runs through the 16×16, Genlib and Graphlib variants.
 * Expected header lines include their CRLF ending, because buildHeader returns complete lines.
 * Sprite numbers start at 1, and the first sprite is special: with neither name nor comment it has
 * no header at all.
 */
#include "engine/sprite_header.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace ky {
namespace {

ConvertSettings general(std::string name, std::string comment = "") {
  ConvertSettings s;
  s.naming = NamingMode::General;
  s.generalName = std::move(name);
  s.comment = std::move(comment);
  return s;
}

// Fills in a general name as well, so a lookup that fell back to it for an empty or absent entry
// would return "ignored2" or the like instead of an empty name.
ConvertSettings perSprite(std::vector<std::string> names, std::string comment = "") {
  ConvertSettings s;
  s.naming = NamingMode::PerSprite;
  s.generalName = "ignored";
  s.spriteNames = std::move(names);
  s.comment = std::move(comment);
  return s;
}

// --- Names ------------------------------------------------------------------------------------

struct NameCase {
  // Number n counts from 1, so in per-sprite mode it selects entry n - 1: with {"hero", "",
  // "boss2"}, n = 3 gives "boss2".
  ConvertSettings settings;
  int n;
  std::string name;
};

TEST(SpriteName, GeneralAppendsTheNumberPerSpriteTakesTheEntry) {
  const NameCase cases[] = {
      {general("sprite"), 3, "sprite3"},
      {general("sprite"), 10, "sprite10"},
      {general("s1"), 2, "s12"},  // digits are not separated from n
      {general("x9"), 123, "x9123"},
      {general("é n°"), 1, "é n°1"},
      {general(""), 1, ""},
      {general(""), 7, ""},
      {perSprite({"hero", "", "boss2"}), 1, "hero"},
      {perSprite({"hero", "", "boss2"}), 2, ""},
      {perSprite({"hero", "", "boss2"}), 3, "boss2"},
      // An entry the list does not have names nothing rather than reading past the list.
      {perSprite({"hero"}), 2, ""},
      {perSprite({}), 1, ""},
  };
  // An empty general name must stay empty and not become a bare number such as "7", since the
  // header code takes an empty name to mean that there is no label.
  for (const NameCase& c : cases) {
    EXPECT_EQ(spriteName(c.settings, c.n), c.name)
        << "general \"" << c.settings.generalName << "\", n " << c.n;
  }
}

TEST(DefaultSpriteNames, NumberTheGeneralNameOrSprite) {
  // Unlike spriteName, which leaves an empty general name empty, this function falls back to
  // "sprite" as the stem, so the list it returns has no blank entries.
  EXPECT_EQ(defaultSpriteNames("", 3), (std::vector<std::string>{"sprite1", "sprite2", "sprite3"}));
  EXPECT_EQ(defaultSpriteNames("ship", 3), (std::vector<std::string>{"ship1", "ship2", "ship3"}));
  EXPECT_EQ(defaultSpriteNames("s1", 2), (std::vector<std::string>{"s11", "s12"}));
  EXPECT_EQ(defaultSpriteNames("x", 1), (std::vector<std::string>{"x1"}));
  const std::vector<std::string> many = defaultSpriteNames("a", 12);
  ASSERT_EQ(many.size(), 12u);
  // Numbers are not padded: index 9 holds "a10", not "a010".
  EXPECT_EQ(many[9], "a10");
  EXPECT_EQ(many[11], "a12");
}

// --- Header lines -----------------------------------------------------------------------------

// ":        ; " is a colon, eight spaces, a semicolon and a space; the comment-only prefixes are
// six spaces and a semicolon followed by three spaces (16×16), one (Genlib) or " c  " (Graphlib).
const std::string kLabelSep = ":" + std::string(8, ' ') + "; ";
const std::string kComment16 = std::string(6, ' ') + ";   ";
const std::string kCommentGenlib = std::string(6, ' ') + "; ";
// The additions run left to right from a std::string, so the plane is appended as a character.
// Grouping "; " + plane first would be pointer arithmetic on the literal.
std::string commentGraphlib(char plane) {
  return std::string(6, ' ') + "; " + plane + "  ";
}

// One input with the lines expected from each variant. Sprite16 and Genlib agree whenever there is
// a label and differ in spacing when there is a comment alone; Graphlib gives one line per plane
// in the order c, f, m.
struct HeaderCase {
  const char* what;
  std::string comment;
  std::string name;
  int n;
  std::vector<std::string> sprite16;
  std::vector<std::string> genlib;
  std::vector<std::string> graphlib;
};

class BuildHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(BuildHeader, AllThreeVariants) {
  const HeaderCase& c = GetParam();
  // The name comes from the argument; the settings' own names must not leak in.
  const ConvertSettings settings = general("unused", c.comment);
  EXPECT_EQ(buildHeader(settings, HeaderVariant::Sprite16, c.n, c.name), c.sprite16);
  EXPECT_EQ(buildHeader(settings, HeaderVariant::Genlib, c.n, c.name), c.genlib);
  EXPECT_EQ(buildHeader(settings, HeaderVariant::Graphlib, c.n, c.name), c.graphlib);
}

// A sprite with neither name nor comment gets no lines if it is the first. Later ones get one
// empty line, or three for Graphlib, one for each plane block; the writer needs that count to stay
// matched to the planes.
const std::vector<std::string> kNone;
const std::vector<std::string> kOneEmpty{"\r\n"};
const std::vector<std::string> kThreeEmpty{"\r\n", "\r\n", "\r\n"};

// The cases pair name and comment present or absent with first and later sprite numbers. Two-digit
// and three-digit numbers are included, so a rule meant for sprite 1 cannot pass by looking at the
// leading digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildHeader,
    ::testing::Values(
        HeaderCase{"label and comment",
                   "walk",
                   "hero",
                   1,
                   {"hero" + kLabelSep + "walk n°1\r\n"},
                   {"hero" + kLabelSep + "walk n°1\r\n"},
                   {"heroc:        ; c walk n°1\r\n", "herof:        ; f walk n°1\r\n",
                    "herom:        ; m walk n°1\r\n"}},
        HeaderCase{"label and comment, two-digit n",
                   "a b",
                   "s1",
                   12,
                   {"s1" + kLabelSep + "a b n°12\r\n"},
                   {"s1" + kLabelSep + "a b n°12\r\n"},
                   {"s1c" + kLabelSep + "c a b n°12\r\n", "s1f" + kLabelSep + "f a b n°12\r\n",
                    "s1m" + kLabelSep + "m a b n°12\r\n"}},
        HeaderCase{"label only",
                   "",
                   "sprite2",
                   2,
                   {"sprite2:\r\n"},
                   {"sprite2:\r\n"},
                   {"sprite2c:\r\n", "sprite2f:\r\n", "sprite2m:\r\n"}},
        HeaderCase{"label only, first sprite",
                   "",
                   "a",
                   1,
                   {"a:\r\n"},
                   {"a:\r\n"},
                   {"ac:\r\n", "af:\r\n", "am:\r\n"}},
        HeaderCase{
            "comment only",
            "boss",
            "",
            4,
            {"      ;   boss n°4\r\n"},
            {"      ; boss n°4\r\n"},
            {"      ; c  boss n°4\r\n", "      ; f  boss n°4\r\n", "      ; m  boss n°4\r\n"}},
        HeaderCase{"comment only, first sprite",
                   "été",
                   "",
                   1,
                   {kComment16 + "été n°1\r\n"},
                   {kCommentGenlib + "été n°1\r\n"},
                   {commentGraphlib('c') + "été n°1\r\n", commentGraphlib('f') + "été n°1\r\n",
                    commentGraphlib('m') + "été n°1\r\n"}},
        HeaderCase{"neither, first sprite", "", "", 1, kNone, kNone, kNone},
        HeaderCase{"neither, later sprite", "", "", 2, kOneEmpty, kOneEmpty, kThreeEmpty},
        HeaderCase{"neither, sprite 100", "", "", 100, kOneEmpty, kOneEmpty, kThreeEmpty}),
    [](const ::testing::TestParamInfo<HeaderCase>& param) {
      std::string id = param.param.what;
      // GoogleTest accepts only ASCII letters, digits and underscores here, so "neither, first
      // sprite" becomes "neither__first_sprite". Two descriptions that differ in punctuation alone
      // would give the same id, and ids must be unique. The cast is needed because std::isalnum is
      // undefined for negative char values.
      for (char& ch : id) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return id;
    });

TEST(BuildHeaderBytes, DegreeSignIsUtf8) {
  const std::vector<std::string> lines =
      buildHeader(general("", "x"), HeaderVariant::Genlib, 3, "");
  ASSERT_EQ(lines.size(), 1u);
  // The literal is split before the 3 because a hex escape takes in all hex digits that follow it:
  // "\xB03" would be read as one oversized character, not as the byte B0 and the sprite number.
  EXPECT_EQ(lines[0],
            "      ; x n\xC2\xB0"
            "3\r\n");
}

}  // namespace
}  // namespace ky
