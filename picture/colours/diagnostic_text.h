#pragma once

#include <string>
#include <vector>

#include "engine/sprite_name_check.h"
#include "picture/colours/colour_census.h"

namespace ky {

// The French texts both programs show about what makes sprites come out empty or the text fail to
// assemble. Warnings come as lines without line ends: ky-convert puts each after its own prefix,
// the window joins them under the sheet report.

// Nothing visible, then one line per colour worth a warning, most pixels first, at most
// kWarningLines of them and then one line for the rest. Empty when there is nothing to say.
std::vector<std::string> colourWarnings(const ColourCensus& census);

// Unused names, names that break their label line, labels made twice; `count` sprites.
std::vector<std::string> nameWarnings(const SpriteNameCheck& check, int count);

// The census as a table for a terminal: a heading, then one row per colour (colour, pixels,
// class, the shade it is near, first pixel), each line ending in LF.
std::string censusTable(const ColourCensus& census);

// The window's report: the sheet report as it is, then, after an empty line, the warnings, lines
// ending in CR LF as in the output box, the last one without.
std::string withWarnings(std::string report, const std::vector<std::string>& lines);

inline constexpr std::size_t kWarningLines = 10;

}  // namespace ky
