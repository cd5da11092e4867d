#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/convert_settings.h"

namespace ky {

// One side of a clash in a C source: a label and the sprite whose array it starts (0: a block's
// first array, "sprites", "clair"… before any label), or a macro of the header (sprite -1).
struct CName {
  std::string label;
  int sprite = 0;
  friend bool operator==(const CName&, const CName&) = default;
};

// Two names that are one identifier in the C source and its header: two labels that fold into it
// ("foncé" and "fonce", "é" and "e", "€" and "¤"), a block's array and a sprite's of one name, a
// label that is one of the header's macros. The same label given twice is the assembler's
// duplicate (checkSpriteNames) and not one of these.
struct CNameClash {
  CName first;
  CName second;
  std::string identifier;
  friend bool operator==(const CNameClash&, const CNameClash&) = default;
};

// The clashes of a C source of `count` sprites (names as checkSpriteNames takes them: the given
// ones, then the general name's numbering), with its header's macros when headerName is not empty.
std::vector<CNameClash> cNameClashes(const ConvertSettings& settings, int count,
                                     std::string_view headerName);

// "--lang c: …", one line naming both and what to do.
std::string cNameClashLine(const CNameClash& clash, std::string_view headerName);

}  // namespace ky
