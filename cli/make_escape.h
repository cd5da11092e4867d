#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ky {

// A file name written so that GNU make reads it back as exactly that one file: spaces, tabs,
// '#' and ':' after a backslash (the backslashes before them doubled), '$' as "$$", as a
// prerequisite '|' escaped too, as a target '%' escaped too (make reads the other one literally
// there). Check the name with makeNameProblem first.
std::string makePrerequisite(std::string_view name);
std::string makeTarget(std::string_view name);

// Why make could not read the name as one file in a rule, naming the character, or nothing: a
// line break or a tab (no target can hold one), ';' (the start of a recipe), '=' (a variable),
// '*', '?' or '[' (make globs even an escaped one when an implicit rule derives a name from it),
// a leading '~' (a home folder), a trailing backslash or space, "x(y)" (an archive member).
std::optional<std::string> makeNameProblem(std::string_view name);

}  // namespace ky
