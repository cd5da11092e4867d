#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/model/picture.h"

// The one entry of the ky-qt-image module: decodes bytes with Qt's image readers into *out. On
// failure returns false with the reason (French, one line) in error. Plain types only cross the
// module's border, so that no exception has to.
extern "C" {
using KyReadQtImage = bool(const std::uint8_t* bytes, std::size_t size, ky::Picture* out,
                           char* error, std::size_t errorSize);
}
inline constexpr const char* kKyReadQtImageSymbol = "kyReadQtImage";
