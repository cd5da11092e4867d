#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/convert_settings.h"

namespace ky {

// A name whose label line a 68000 assembler would not read as one label: it stops the label at a
// space, reads a comment from ';', operands from ',' and ':', a string from a quote.
struct BadSpriteName {
  std::string name;
  char character = ' ';  // the first one that breaks the line
  int firstSprite = 1;   // the sprites whose label it makes
  int lastSprite = 1;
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

// The first character of name that breaks its label line, or 0.
char labelBreaker(std::string_view name);

// Checks the labels a conversion of `count` sprites makes from settings whose spriteNames are the
// names as given (fewer or more than count), the rest named as ky-convert names them: the general
// name's numbering past the last one given.
SpriteNameCheck checkSpriteNames(const ConvertSettings& settings, int count);

}  // namespace ky
