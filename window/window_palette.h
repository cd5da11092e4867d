#pragma once

#include <QPalette>

namespace ky {

// The window's colours, every role of every group set: the light colours Qt's Fusion style draws
// with, on the window's fixed gray. Set on Form1, they leave nothing for a desktop palette (a dark
// one, say) to change, so the window looks the same under any.
QPalette fixedPalette();

}  // namespace ky
