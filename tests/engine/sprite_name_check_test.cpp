/*
 * Checks the labels that a set of conversion settings would give to a sheet of sprites, without
 * converting anything. Small helpers build the settings, and tables pair them with a sprite count
 * and the result expected from checkSpriteNames. That result has three parts, tested in turn:
 * labels made twice, given names left over, and names the target assembler would refuse. Sprite
 * numbers count from 1, and sprites past the given names are numbered from the general name.
 */
#include "engine/labels/sprite_name_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ky {
namespace {

// An empty list means general numbering, while a list of empty strings still means one name per
// sprite. The size keeps its default.
ConvertSettings named(TargetFormat format, std::string general, std::vector<std::string> given) {
  ConvertSettings s;
  s.format = format;
  // Must come before the move below, which leaves the list in no state to be tested.
  s.naming = given.empty() ? NamingMode::General : NamingMode::PerSprite;
  s.generalName = std::move(general);
  s.spriteNames = std::move(given);
  return s;
}

// The expected value pairs each repeated label with the numbers of the sprites that bear it.
struct DuplicateCase {
  const char* what;
  ConvertSettings settings;
  int count;
  std::vector<DuplicateLabel> expected;
};

TEST(SpriteNameCheck, FindsEveryLabelMadeTwiceAndNoOther) {
  const auto G = TargetFormat::Graphlib;
  const auto L = TargetFormat::Genlib;
  // A number is the sprite's place on the sheet, not a count of unnamed sprites. With "ship3"
  // given and three sprites, the numbering makes ship2 and ship3, so sprites 1 and 3 collide. With
  // "x", "s1" it makes only s3, so s1 stays unique.
  const DuplicateCase cases[] = {
      {"general numbering never repeats", named(G, "s1", {}), 200, {}},
      {"a name given twice", named(L, "s", {"a", "b", "a"}), 3, {{"a", {1, 3}}}},
      {"three times", named(L, "s", {"a", "a", "x", "a"}), 4, {{"a", {1, 2, 4}}}},
      {"empty names make no label", named(L, "s", {"", ""}), 2, {}},
      {"a given name meets the numbering after it",
       named(L, "ship", {"ship3"}),
       3,
       {{"ship3", {1, 3}}}},
      {"the numbering of an empty general name",
       named(L, "", {"sprite2"}),
       2,
       {{"sprite2", {1, 2}}}},
      {"numbering before the name is its own sprite", named(L, "s", {"x", "s1"}), 3, {}},
      {"past the sheet the numbering stops", named(L, "s", {"s4"}), 3, {}},
      {"a leading zero is another label", named(L, "s", {"s02"}), 3, {}},
      {"Graphlib's c, f, m keep names apart", named(G, "s", {"ab", "abc", "abf", "abm"}), 4, {}},
      {"nor meet its block titles", named(G, "s", {"clai", "mas", "fon"}), 3, {}},
      {"Graphlib repeats as the others do", named(G, "s", {"x", "x"}), 2, {{"x", {1, 2}}}},
      {"repeats past the sheet make no label", named(L, "s", {"a", "a"}), 1, {}},
  };
  for (const DuplicateCase& c : cases) {
    EXPECT_EQ(checkSpriteNames(c.settings, c.count).duplicates, c.expected) << c.what;
  }
}

TEST(SpriteNameCheck, CountsTheNamesPastTheLastSprite) {
  EXPECT_EQ(checkSpriteNames(named(TargetFormat::Genlib, "s", {"a", "b", "c"}), 2).unusedNames, 1u);
  EXPECT_EQ(checkSpriteNames(named(TargetFormat::Genlib, "s", {"a", "b"}), 2).unusedNames, 0u);
  EXPECT_EQ(checkSpriteNames(named(TargetFormat::Genlib, "s", {"a"}), 5).unusedNames, 0u);
}

TEST(SpriteNameCheck, ReportsEachBadNameWithTheSpritesItLabels) {
  const SpriteNameCheck general = checkSpriteNames(named(TargetFormat::Genlib, "my ship", {}), 4);
  // The space is in the general name itself, so one entry covers sprites 1 to 4 instead of one for
  // each number.
  EXPECT_EQ(general.badNames, (std::vector<BadSpriteName>{{"my ship", ' ', 1, 4}}));

  // Given names one by one; the numbering base for the rest.
  const SpriteNameCheck given =
      checkSpriteNames(named(TargetFormat::Genlib, "a b", {"ok", "x;y", "z,w"}), 5);
  // The entries follow the sprites: given names cover one each, then the general name covers 4 to
  // 5, the sprites without a given name.
  EXPECT_EQ(given.badNames, (std::vector<BadSpriteName>{
                                {"x;y", ';', 2, 2}, {"z,w", ',', 3, 3}, {"a b", ' ', 4, 5}}));

  // A general name that labels nothing says nothing; nor does a name past the sheet.
  EXPECT_TRUE(checkSpriteNames(named(TargetFormat::Genlib, "a b", {"x", "y"}), 2).badNames.empty());
  EXPECT_TRUE(checkSpriteNames(named(TargetFormat::Genlib, "s", {"x", "y z"}), 1).badNames.empty());
}

// The same settings for 16×16 sprites.
ConvertSettings sixteen(std::string general, std::vector<std::string> given) {
  ConvertSettings s = named(TargetFormat::Genlib, std::move(general), std::move(given));
  s.size = SpriteSize::Small;
  return s;
}

// The expected entries hold the name, the offending character or 0, the first and last sprite
// concerned, and the kind of fault.
struct BadNameCase {
  const char* what;
  ConvertSettings settings;
  int count;
  std::vector<BadSpriteName> expected;
};

TEST(SpriteNameCheck, FindsEveryLabelTheAssemblerRefuses) {
  const auto G = TargetFormat::Graphlib;
  const auto L = TargetFormat::Genlib;
  const auto R = NameFault::Reserved;
  const auto F = NameFault::FirstCharacter;
  const auto C = NameFault::Character;
  const auto T = NameFault::TooLong;
  // Reserved names get one entry per sprite, as only some numbers collide: a1 to a7 do, a8 and a9
  // do not. Too long labels get one range, shown by its first label: 124 letters and "100" make
  // 127 bytes, so sprites 100 to 250 are reported together. Graphlib's tag counts as well, so
  // there "10c" already passes the limit. "%x" is a Character fault although it comes first, since
  // % is refused anywhere in a label.
  const BadNameCase cases[] = {
      {"--name a numbers address registers",
       named(L, "a", {}),
       9,
       {{"a1", 0, 1, 1, R},
        {"a2", 0, 2, 2, R},
        {"a3", 0, 3, 3, R},
        {"a4", 0, 4, 4, R},
        {"a5", 0, 5, 5, R},
        {"a6", 0, 6, 6, R},
        {"a7", 0, 7, 7, R}}},
      {"in any case, only those made",
       sixteen("D", {}),
       2,
       {{"D1", 0, 1, 1, R}, {"D2", 0, 2, 2, R}}},
      {"numbers past the registers are labels", named(L, "fp", {}), 0, {}},
      {"Graphlib's tags are in the label", named(G, "acc", {}), 3, {}},
      {"reserved names given",
       named(L, "s", {"d0", "sp", "mask", "ship", "Usp"}),
       5,
       {{"d0", 0, 1, 1, R}, {"sp", 0, 2, 2, R}, {"mask", 0, 3, 3, R}, {"Usp", 0, 5, 5, R}}},
      {"a Graphlib name whose tag makes a register",
       named(G, "s", {"p", "d", "x"}),
       3,
       {{"pc", 0, 1, 1, R}, {"dc", 0, 2, 2, R}}},
      {"first characters",
       named(L, "s", {"1abc", "%x", ".ok", "_ok"}),
       4,
       {{"1abc", '1', 1, 1, F}, {"%x", '%', 2, 2, C}}},
      {"characters inside",
       named(L, "s", {"a-b", "a+b", "a(b", "a/b", "a*b", "a.b"}),
       6,
       {{"a-b", '-', 1, 1, C},
        {"a+b", '+', 2, 2, C},
        {"a(b", '(', 3, 3, C},
        {"a/b", '/', 4, 4, C},
        {"a*b", '*', 5, 5, C}}},
      {"the numbering of the rest",
       named(L, "d", {"x"}),
       3,
       {{"d2", 0, 2, 2, R}, {"d3", 0, 3, 3, R}}},
      {"a general name with a bad character once for all",
       named(L, "9s", {}),
       4,
       {{"9s", '9', 1, 4, F}}},
      // A68k keeps 126 bytes of a label.
      {"given names past 126 bytes",
       named(L, "s", {std::string(127, 'x'), std::string(126, 'y')}),
       2,
       {{std::string(127, 'x'), 0, 1, 1, T}}},
      {"numbers that make the label too long, from the first",
       named(L, std::string(124, 'g'), {}),
       250,
       {{std::string(124, 'g') + "100", 0, 100, 250, T}}},
      {"Graphlib's tag counts",
       named(G, std::string(124, 'g'), {}),
       10,
       {{std::string(124, 'g') + "10c", 0, 10, 10, T}}},
      {"the numbered rest after given names",
       named(L, std::string(125, 'r'), {"a"}),
       12,
       {{std::string(125, 'r') + "10", 0, 10, 12, T}}},
  };
  for (const BadNameCase& c : cases) {
    EXPECT_EQ(checkSpriteNames(c.settings, c.count).badNames, c.expected) << c.what;
  }
  // GNU as and C compilers keep long names whole.
  for (const Notation notation : {Notation{OutputKind::Assembler, Syntax::Gnu, Radix::Binary},
                                  Notation{OutputKind::C, Syntax::Motorola, Radix::Binary}}) {
    // 200 letters are well past the 126 that the cases above allow, so an empty result shows that
    // the limit depends on the notation.
    ConvertSettings settings = named(L, std::string(200, 'g'), {});
    settings.notation = notation;
    EXPECT_TRUE(checkSpriteNames(settings, 3).badNames.empty());
  }
}

}  // namespace
}  // namespace ky
