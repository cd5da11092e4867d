#pragma once

#include <QString>

#include "engine/sprite_size.h"

namespace ky {

// The help text "Aide" shows in the output box for the mode's sprite size.
QString helpText(SpriteSize size);

}  // namespace ky
