#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/shade_set.h"
#include "picture/files/input_bytes.h"

namespace ky {

// The palette files --shades reads, known by their extension.
enum class PaletteForm { Gimp, Jasc, Hex };

// .gpl, .pal or .hex in any case; none for anything else (a list of colours).
std::optional<PaletteForm> paletteForm(std::string_view value);

// The colours (0xRRGGBB) of a palette file's text, in the file's order, or the words saying why
// they cannot be read; `name` is how the words call the file.
std::variant<std::vector<std::uint32_t>, std::string> paletteColours(PaletteForm form,
                                                                     std::string_view text,
                                                                     std::string_view name);

// "#RRGGBB,RRGGBB,…" as colours, or the words naming the one that is not a colour.
std::variant<std::vector<std::uint32_t>, std::string> listedColours(std::string_view list);

// Exactly four colours of four different lightnesses, ordered lightest to darkest as white,
// light gray, dark gray and black; or the words saying what is wrong. `source` names where they
// came from in those words.
std::variant<ShadeSet, std::string> shadesFrom(const std::vector<std::uint32_t>& colours,
                                               std::string_view source);

// --shades's value: a palette file, read (refused unless a regular file with RegularOnly), or a
// list of colours. The words of a usage error (without the option's name) when it does not give
// four colours Ky can tell apart.
std::variant<ShadeSet, std::string> parseShades(std::string_view value,
                                                FileKinds kinds = FileKinds::Any);

// A colour as the messages and --help write it: #RRGGBB.
std::string hexColour(std::uint32_t rgb);

}  // namespace ky
