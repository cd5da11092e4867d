#pragma once

#include <string_view>

namespace ky {

// The notations the way back reads: Motorola syntax (A68k, GNU as --mri), GNU as's own, C arrays.
enum class TextDialect { Motorola, Gnu, C };

// The dialect of a text, told by its first line that says: a C comment or a declaration make it C;
// a '|' comment or a .byte/.word/.short/.long directive GNU; anything else (a dc.b/dc.w/dc.l line,
// a ';' or '*' comment, no such line) Motorola, so that a text of none of them gets the messages it
// always got.
TextDialect detectDialect(std::string_view text);

}  // namespace ky
