#pragma once

#include <cstddef>
#include <string_view>

namespace ky {

// What the 68000 assemblers Ky's users run (GNU as with --mri, A68k) make of a label at the start
// of a line, one function per rule. Where they differ, the stricter rule holds. Rules for other
// notations sit beside these.

// Names GNU as keeps for itself in MRI mode: every register it knows (68000 to ColdFire, FPU and
// MAC included), cache and condition names, its section names. A label of one is "already
// defined". Any case, as A68k reads register names.
bool isMriReservedName(std::string_view label);

// The label's first character when a label cannot start with it (a digit, an operator, a
// quote…), else 0. Letters, '_', '.', '$', '?' and any byte of a UTF-8 character can.
char badFirstCharacter(std::string_view label);

// The first character of label that cannot be in a label: the assembler ends the label there and
// reads the rest as something else (a comment from ';' or '*', operands from ',' or ':', junk),
// else 0.
char labelBreaker(std::string_view label);

// A68k keeps the first 126 bytes of a label: two labels alike that far are one "Duplicate
// Symbol". GNU as keeps them whole.
inline constexpr std::size_t kA68kLabelBytes = 126;
inline bool tooLongForA68k(std::string_view label) {
  return label.size() > kA68kLabelBytes;
}

}  // namespace ky
