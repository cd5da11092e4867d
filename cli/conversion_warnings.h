#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "picture/colours/colour_census.h"
#include "picture/model/picture.h"

namespace ky {

// What ky-convert warns about beyond the sheet report, one line each: colours that leave sprites
// empty, then names that make a text the assembler refuses. `count` sprites.
std::vector<std::string> conversionWarnings(const Picture& picture, const ConvertOptions& options,
                                            int count);
// The same from a census already taken (a grid's).
std::vector<std::string> conversionWarnings(const ColourCensus& census,
                                            const ConvertOptions& options, int count);

}  // namespace ky
