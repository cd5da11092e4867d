// Names that would be one identifier in a C source and its header.
#include "engine/c_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ky {
namespace {

ConvertSettings perSprite(std::vector<std::string> names,
                          TargetFormat format = TargetFormat::Genlib) {
  ConvertSettings s;
  s.format = format;
  s.naming = NamingMode::PerSprite;
  s.spriteNames = std::move(names);
  s.notation.kind = OutputKind::C;
  return s;
}

ConvertSettings general(std::string name) {
  ConvertSettings s;
  s.format = TargetFormat::Genlib;
  s.generalName = std::move(name);
  s.notation.kind = OutputKind::C;
  return s;
}

TEST(CNameClashes, FoldedLabelsBlocksAndMacrosNamedBoth) {
  struct Case {
    const char* what;
    ConvertSettings settings;
    int count;
    const char* header;
    std::vector<CNameClash> expected;
  };
  const Case cases[] = {
      {"an accent", perSprite({"foncé", "fonce"}), 2, "", {{{"foncé", 1}, {"fonce", 2}, "fonce"}}},
      {"é and e", perSprite({"é", "x", "e"}), 3, "", {{{"é", 1}, {"e", 3}, "e"}}},
      {"two signs that are both '_'", perSprite({"€", "¤"}), 2, "", {{{"€", 1}, {"¤", 2}, "_"}}},
      {"a keyword set apart",
       perSprite({"int", "int_"}),
       2,
       "",
       {{{"int", 1}, {"int_", 2}, "int_"}}},
      {"Graphlib's three arrays each",
       perSprite({"é", "e"}, TargetFormat::Graphlib),
       2,
       "",
       {{{"éc", 1}, {"ec", 2}, "ec"}, {{"éf", 1}, {"ef", 2}, "ef"}, {{"ém", 1}, {"em", 2}, "em"}}},
      {"the numbered rest",
       perSprite({"spritè3"}),
       3,
       "",
       {{{"sprite3", 3}, {"spritè3", 1}, "sprite3"}}},
      {"the array before any label",
       perSprite({"", "sprites"}),
       2,
       "",
       {{{"sprites", 2}, {"sprites", 0}, "sprites"}}},
      {"the header's guard",
       perSprite({"SHIPS_H"}),
       1,
       "out/ships.h",
       {{{"SHIPS_H", 1}, {"SHIPS_H", -1}, "SHIPS_H"}}},
      {"the header's count",
       perSprite({"a", "SHIPS_SPRITE_COUNT"}),
       2,
       "ships.h",
       {{{"SHIPS_SPRITE_COUNT", 2}, {"SHIPS_SPRITE_COUNT", -1}, "SHIPS_SPRITE_COUNT"}}},
      {"a numbered label that is the guard",
       general("SHIP"),
       3,
       "ship1",
       {{{"SHIP1", 1}, {"SHIP1", -1}, "SHIP1"}}},
      {"the same label twice is the assembler's duplicate", perSprite({"a", "a"}), 2, "", {}},
      {"a general name's numbers are all different", general("fonçé"), 100000, "fonce.h", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cNameClashes(c.settings, c.count, c.header), c.expected) << c.what;
  }
}

TEST(CNameClashes, OneLineNamingBoth) {
  EXPECT_EQ(cNameClashLine({{"foncé", 1}, {"fonce", 2}, "fonce"}, ""),
            "--lang c: l'étiquette « foncé » (sprite 1) et l'étiquette « fonce » (sprite 2) "
            "deviennent le même identificateur « fonce »: renommez le sprite");
  EXPECT_EQ(cNameClashLine({{"SHIPS_H", 1}, {"SHIPS_H", -1}, "SHIPS_H"}, "ships.h"),
            "--lang c: l'étiquette « SHIPS_H » (sprite 1) et la macro « SHIPS_H » de « ships.h » "
            "deviennent le même identificateur « SHIPS_H »: renommez le sprite");
}

}  // namespace
}  // namespace ky
