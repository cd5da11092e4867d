#pragma once

#include "engine/convert_settings.h"
#include "engine/labels/sprite_name_check.h"

namespace ky {

// The names of a text of `count` sprites that the assembler refuses or misreads, under the rules
// of the notation's assembler (GNU as's own syntax under --syntax gnu).
SpriteNameCheck spriteNameCheck(const ConvertSettings& settings, int count);

}  // namespace ky
