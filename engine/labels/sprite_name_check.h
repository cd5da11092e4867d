#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/convert_settings.h"

namespace ky {

// Why the assembler refuses or misreads a label (engine/label_rules.h).
enum class NameFault {
  Character,       // a character that cannot be in a label ends it there
  FirstCharacter,  // a character that cannot start one
  Reserved,        // a register or another name the assembler keeps for itself
  TooLong,         // longer than A68k keeps (Motorola syntax only)
};

// A name whose label line a 68000 assembler would not read as that label. For a reserved one,
// name is the label itself as the writer makes it ("a1" from the general name "a", "pc" from the
// Graphlib name "p"); for a long one, the first too long.
struct BadSpriteName {
  std::string name;
  char character = ' ';  // the character at fault; 0 for a reserved or long name
  int firstSprite = 1;   // the sprites whose label it makes
  int lastSprite = 1;
  NameFault fault = NameFault::Character;
  friend bool operator==(const BadSpriteName&, const BadSpriteName&) = default;
};

// The same label made for more than one sprite: the assembler stops at "Duplicate Symbol".
struct DuplicateLabel {
  std::string name;
  std::vector<int> sprites;  // ascending
  friend bool operator==(const DuplicateLabel&, const DuplicateLabel&) = default;
};

struct SpriteNameCheck {
  std::size_t unusedNames = 0;  // per-sprite names past the sheet's last sprite
  std::vector<BadSpriteName> badNames;
  std::vector<DuplicateLabel> duplicates;
  bool empty() const { return unusedNames == 0 && badNames.empty() && duplicates.empty(); }
};

// Checks the labels a conversion of `count` sprites makes from settings whose spriteNames are the
// names as given (fewer or more than count), the rest named as ky-convert names them: the general
// name's numbering past the last one given.
SpriteNameCheck checkSpriteNames(const ConvertSettings& settings, int count);

}  // namespace ky
