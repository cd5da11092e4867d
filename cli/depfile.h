#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/make_escape.h"

namespace ky {

// "TARGET: FILE…" for the files a run read (its pictures, @files, palette), and with phony an
// empty rule for each of them after it, so that make goes on when one is deleted. Standard input
// is no file and is left out.
std::string depfileText(std::string_view target, const std::vector<std::string>& files, bool phony);

}  // namespace ky
