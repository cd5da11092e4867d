#include "engine/sprite_name_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ky {
namespace {

ConvertSettings named(TargetFormat format, std::string general, std::vector<std::string> given) {
  ConvertSettings s;
  s.format = format;
  s.naming = given.empty() ? NamingMode::General : NamingMode::PerSprite;
  s.generalName = std::move(general);
  s.spriteNames = std::move(given);
  return s;
}

struct DuplicateCase {
  const char* what;
  ConvertSettings settings;
  int count;
  std::vector<DuplicateLabel> expected;
};

TEST(SpriteNameCheck, FindsEveryLabelMadeTwiceAndNoOther) {
  const auto G = TargetFormat::Graphlib;
  const auto L = TargetFormat::Genlib;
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

TEST(SpriteNameCheck, NamesTheCharacterThatBreaksTheLabelLine) {
  for (const char c : std::string(" ;,:'\"")) {
    EXPECT_EQ(labelBreaker(std::string("a") + c + "b"), c) << c;
  }
  for (const char* fine : {"ship", "_x.1", "foncé", "a-b", "a$b", ""}) {
    EXPECT_EQ(labelBreaker(fine), 0) << fine;
  }
  EXPECT_EQ(labelBreaker("a;b c"), ';');
}

TEST(SpriteNameCheck, ReportsEachBadNameWithTheSpritesItLabels) {
  const SpriteNameCheck general = checkSpriteNames(named(TargetFormat::Genlib, "my ship", {}), 4);
  EXPECT_EQ(general.badNames, (std::vector<BadSpriteName>{{"my ship", ' ', 1, 4}}));

  // Given names one by one; the numbering base for the rest.
  const SpriteNameCheck given =
      checkSpriteNames(named(TargetFormat::Genlib, "a b", {"ok", "x;y", "z,w"}), 5);
  EXPECT_EQ(given.badNames, (std::vector<BadSpriteName>{
                                {"x;y", ';', 2, 2}, {"z,w", ',', 3, 3}, {"a b", ' ', 4, 5}}));

  // A general name that labels nothing says nothing; nor does a name past the sheet.
  EXPECT_TRUE(checkSpriteNames(named(TargetFormat::Genlib, "a b", {"x", "y"}), 2).badNames.empty());
  EXPECT_TRUE(checkSpriteNames(named(TargetFormat::Genlib, "s", {"x", "y z"}), 1).badNames.empty());
}

}  // namespace
}  // namespace ky
