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
// splitting a UTF-8 character), so that a line of garbage stays a one-line message.
inline std::string shownToken(std::string_view token) {
  constexpr std::size_t kShown = 40;
  if (token.size() <= kShown) return ky::quoted(token);
  std::size_t n = kShown;
  while (n > 0 && (static_cast<unsigned char>(token[n]) & 0xC0) == 0x80) --n;
  return ky::quoted(std::string(token.substr(0, n)) + "…");
}

}  // namespace ky
