#pragma once

#include <string_view>
#include <vector>

#include "engine/convert_settings.h"
#include "engine/labels/sprite_name_check.h"

namespace ky {

// GNU as's own rule for a label (without --mri): letters, digits, '_', '.', '$' and any byte of a
// UTF-8 character, not starting with a digit. The first character that breaks it, or 0.
char gnuLabelBreaker(std::string_view name);

// The names of a conversion of `count` sprites that GNU as would not take as labels, checked as
// checkSpriteNames() checks them for the Motorola assemblers: they replace its badNames under
// --syntax gnu.
std::vector<BadSpriteName> gnuBadNames(const ConvertSettings& settings, int count);

}  // namespace ky
