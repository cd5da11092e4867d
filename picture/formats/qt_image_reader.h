#pragma once

#include <cstdint>
#include <span>

#include "picture/model/picture.h"

namespace ky {

// Decodes a picture in any format of Qt's image readers (PNG, GIF, ...), recognised by its content.
// The declared size is checked before anything is read; alpha counts only where the format has it.
// Throws PictureError naming the reason.
Picture readQtImage(std::span<const std::uint8_t> bytes);

}  // namespace ky
