#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ky {

// A file name as GNU make reads it in a rule: spaces, tabs and '#' after a backslash (with the
// backslashes before them doubled), '$' as "$$", the way compilers write their -M files.
std::string makeEscaped(std::string_view name);

// Why make could not read the name in a rule (a line break), or nothing.
std::optional<std::string> makeNameProblem(std::string_view name);

}  // namespace ky
