#pragma once

#include <string>
#include <string_view>

namespace ky {

// A name or a piece of text as the French messages show it: « text ».
inline std::string quoted(std::string_view text) {
  return "« " + std::string(text) + " »";
}

}  // namespace ky
