#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/convert_settings.h"
#include "engine/sprite_header.h"

namespace ky {

// A C source of the same words as the assembler text. Every label of the text starts a const
// array of external linkage named after it; rows without a label of their own continue the array
// above them, as they follow it in memory. Graphlib's block labels ("clair", "foncé", "mask")
// stand at the same place as the first sprite's label, so a block label is an array only when
// its first sprite has no label: a named sprite's three planes are three arrays, the pointers
// Graphlib's routines take. Rows before any label are the array "sprites".

// label made a C identifier: accented Latin letters without their accents ("foncé" gives
// "fonce"), other characters '_', a leading digit or a keyword set apart with '_'.
std::string cIdentifier(std::string_view label);

// The layout's header variant: Graphlib's three blocks, Genlib's one, 16×16.
HeaderVariant headerVariant(const ConvertSettings& settings);

// The label the array of a sprite named name starts in a block (Graphlib's tag after the name),
// or empty when its rows continue the array above.
std::string cArrayLabel(HeaderVariant variant, int block, std::string_view name);

// The label of a block's first array when its first sprite has no label: "clair", "foncé",
// "mask" in Graphlib, else "sprites".
std::string_view cBlockLabel(HeaderVariant variant, int block);

// "unsigned short" or "unsigned long", the element of a layout's arrays.
std::string_view cElementType(HeaderVariant variant);

// What goes ahead of sprite n's rows in a block: the end of the array above and the start of its
// own when it has a label, its comment as a C comment.
void appendCArrayLead(std::string& out, const ConvertSettings& settings, HeaderVariant variant,
                      int block, int n, std::string_view name);

// What a block's text starts with (the end of the previous block's last array, the block's own
// array when its first sprite has no label), and what ends the source.
std::string cBlockTitle(const ConvertSettings& settings, HeaderVariant variant, int block);
inline constexpr std::string_view kCSourceEnd = "};\r\n";

// The macros of a header named headerName: its guard, the file's name without its folder made an
// upper-case identifier ("out/ship.h" gives SHIP_H, "8bit.h" KY_8BIT_H: never a name C reserves),
// and the sprite count (SHIP_SPRITE_COUNT).
struct CHeaderMacros {
  std::string guard;
  std::string count;
};
CHeaderMacros cHeaderMacros(std::string_view headerName);

// Why a header of that name cannot be included by the source ('"', a backslash or a line break in
// its file name: #include "…" reads no escapes), or nothing.
std::optional<std::string> cIncludeProblem(std::string_view headerName);

// The header of a C source of `count` sprites: an include guard and a count macro named after
// headerName (the file's name, "ship.h" gives SHIP_H and SHIP_SPRITE_COUNT) and every array's
// extern declaration with its length.
std::string cHeaderText(const ConvertSettings& settings, int count, std::string_view headerName);

}  // namespace ky
