#pragma once

#include <string>
#include <vector>

#include "engine/labels/sprite_name_check.h"
#include "picture/colours/colour_census.h"

namespace ky {

// The French texts both programs show about what makes sprites come out empty or the text fail to
// assemble. Warnings come as lines without line ends: ky-convert puts each after its own prefix,
// the window joins them under the sheet report.

// Nothing visible, then one line per colour worth a warning, most pixels first, at most
// kWarningLines of them and then one line for the rest. Empty when there is nothing to say.
std::vector<std::string> colourWarnings(const ColourCensus& census);
// The same with the user's shades and snapping: near misses relative to their shades, and the
// colours in reach of two shades.
std::vector<std::string> colourWarnings(const ColourCensus& census, const ColourMatching& matching);

// "12 pixels de couleur 190,190,190 lus en gris clair 192,192,192 (--snap 2)": one line per
// colour --snap took as a shade, most pixels first. Not warnings: what was asked was done.
std::vector<std::string> snapLines(const ColourCensus& census, const ColourMatching& matching);

// Unused names, names that break their label line, labels made twice; `count` sprites.
std::vector<std::string> nameWarnings(const SpriteNameCheck& check, int count);

// The census as a table for a terminal: a heading, then one row per colour (colour, pixels,
// class, the shade it is near, first pixel), each line ending in LF.
std::string censusTable(const ColourCensus& census);
std::string censusTable(const ColourCensus& census, const ColourMatching& matching);

// The window's report: the sheet report as it is, then, after an empty line, the warnings, lines
// ending in CR LF as in the output box, the last one without.
std::string withWarnings(std::string report, const std::vector<std::string>& lines);

inline constexpr std::size_t kWarningLines = 10;

}  // namespace ky
