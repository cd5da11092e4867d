/*
 * Checks a text's first bytes for a mark and its whole length for a NUL, copying nothing.
 */
#include "engine/saved_text.h"

#include <algorithm>

namespace ky {

std::string_view withoutByteOrderMark(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

std::size_t lineWithNul(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return 0;
  // In "a\nb\0" one line feed precedes the NUL, giving 2.
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + nul, '\n'));
}

}  // namespace ky
