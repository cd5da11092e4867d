#pragma once

#include <cstdint>
#include <span>

#include "picture/model/picture.h"

namespace ky {

// ky-convert's reader for pictures that are not bitmaps: the Qt image module, loaded on the first
// such picture (found from the program's own folder through the relative path the build sets, the
// same in the build tree and an installed one), so that bitmaps need no Qt at all. Throws
// PictureError naming the reason, also when the module is missing.
Picture readWithImageModule(std::span<const std::uint8_t> bytes);

}  // namespace ky
