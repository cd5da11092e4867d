#include "cli/conversion_warnings.h"

#include "engine/sprite_name_check.h"
#include "picture/colours/colour_census.h"
#include "picture/colours/diagnostic_text.h"

namespace ky {

std::vector<std::string> conversionWarnings(const Picture& picture, const ConvertOptions& options,
                                            int count) {
  return conversionWarnings(warningCensus(picture, options.settings.size), options, count);
}

std::vector<std::string> conversionWarnings(const ColourCensus& census,
                                            const ConvertOptions& options, int count) {
  std::vector<std::string> lines = colourWarnings(census, options.colour.matching);
  for (std::string& line : nameWarnings(checkSpriteNames(options.settings, count), count))
    lines.push_back(std::move(line));
  return lines;
}

}  // namespace ky
