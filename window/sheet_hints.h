#pragma once

#include <string>
#include <vector>

#include "engine/sprite_size.h"

namespace ky {

// What the window adds after its report for a sheet drawn for another reading: one line for a
// sheet at most 16 pixels wide in 32×32 mode (the other mode fits it), one for a sheet as wide as
// several sprites (ky-convert reads it as a grid). None for a sheet of the mode's width.
std::vector<std::string> sheetHints(int width, SpriteSize size);

}  // namespace ky
