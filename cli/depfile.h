#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/make_escape.h"
#include "cli/options.h"

namespace ky {

// "TARGET: PICTURE…", and with phony an empty rule for each picture after it, so that make goes
// on when a picture is deleted. Standard input is no file and is left out.
std::string depfileText(std::string_view target, const std::vector<std::string>& pictures,
                        bool phony);

// Writes the -M file of a conversion that succeeded, as -o writes the text (cli/output_file.h).
// Returns whether it was written; a failure is told on standard error.
bool deliverDepfile(const ConvertOptions& options);

}  // namespace ky
