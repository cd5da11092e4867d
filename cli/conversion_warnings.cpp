#include "cli/conversion_warnings.h"

#include "engine/labels/gnu_label_check.h"
#include "engine/labels/sprite_name_check.h"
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
  SpriteNameCheck names = checkSpriteNames(options.settings, count);
  const Notation& notation = options.settings.notation;
  if (notation.kind == OutputKind::Assembler && notation.syntax == Syntax::Gnu)
    names.badNames = gnuBadNames(options.settings, count);
  for (std::string& line : nameWarnings(names, count)) lines.push_back(std::move(line));
  return lines;
}

}  // namespace ky
