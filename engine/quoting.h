#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ky {

// A name or a piece of text as the French messages show it: « text ».
inline std::string quoted(std::string_view text) {
  return "« " + std::string(text) + " »";
}

// A token of a text being read, quoted the same way but cut short after 40 bytes (without
// splitting a UTF-8 character), so that a line of garbage stays a one-line message. Control
// characters and bytes that are not UTF-8 are shown as \xHH: copied, they would break the line
// or reach the terminal as commands.
std::string shownToken(std::string_view token);

}  // namespace ky
