#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "picture/model/picture.h"

namespace ky {

// What ky-convert warns about beyond the sheet report, one line each: colours that leave sprites
// empty, then names that make a text the assembler refuses. `count` sprites.
std::vector<std::string> conversionWarnings(const Picture& picture, const ConvertOptions& options,
                                            int count);

}  // namespace ky
