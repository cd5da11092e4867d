#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ky {

// A file name as GNU make reads it in a rule: spaces, tabs and '#' after a backslash (with the
// backslashes before them doubled), '$' as "$$", the way compilers write their -M files.
std::string makeEscaped(std::string_view name);

// Why make could not read the name in a rule (a line break), or nothing.
std::optional<std::string> makeNameProblem(std::string_view name);

// "TARGET: FILE…" for the files a run read (its pictures, @files, palette), and with phony an
// empty rule for each of them after it, so that make goes on when one is deleted. Standard input
// is no file and is left out.
std::string depfileText(std::string_view target, const std::vector<std::string>& files, bool phony);

}  // namespace ky
