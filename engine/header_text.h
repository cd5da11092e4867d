#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ky {

// Why a name or comment cannot go into the header lines, or nothing when it can. The text it
// goes into is UTF-8, one header a line: a name must be UTF-8 and hold no control character
// (C0 with TAB, DEL, C1), which would break the line, end a label or reach a terminal as a
// command. The reason is one French line without the option or field it came from.
std::optional<std::string> headerTextProblem(std::string_view text);

}  // namespace ky
