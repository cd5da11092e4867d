#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

namespace ky {

// A file name as GNU make reads it in a rule: spaces, tabs and '#' after a backslash (with the
// backslashes before them doubled), '$' as "$$", the way compilers write their -M files.
std::string makeEscaped(std::string_view name);

// Why make could not read the name in a rule (a line break), or nothing.
std::optional<std::string> makeNameProblem(std::string_view name);

// "TARGET: PICTURE…", and with phony an empty rule for each picture after it, so that make goes
// on when a picture is deleted. Standard input is no file and is left out.
std::string depfileText(std::string_view target, const std::vector<std::string>& pictures,
                        bool phony);

// Writes the -M file of a conversion that succeeded, as -o writes the text (cli/output_file.h).
// Returns whether it was written; a failure is told on standard error.
bool deliverDepfile(const ConvertOptions& options);

}  // namespace ky
