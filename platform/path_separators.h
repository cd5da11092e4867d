#pragma once

#include <string_view>

namespace ky::platform {

// The characters that separate a path's names on this system, defined with its other calls.
extern const std::string_view kPathSeparators;

}  // namespace ky::platform
