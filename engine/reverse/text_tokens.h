#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/quoting.h"
#include "engine/saved_text.h"

namespace ky {

// What the readers of GNU syntax and C share, token by token.

inline bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}
inline const char* skipBlanks(const char* p, const char* end) {
  while (p != end && isBlank(*p)) ++p;
  return p;
}
template <typename Stop>
const char* tokenEnd(const char* p, const char* end, Stop stop) {
  while (p != end && !stop(*p)) ++p;
  return p;
}
// Where a text starts past the byte order mark some Windows editors save.
inline const char* textStart(std::string_view text) {
  return withoutByteOrderMark(text).data();
}
// token equals lower (in lower case) but for the case of its ASCII letters.
bool equalsIgnoringCase(std::string_view token, std::string_view lower);

// A number as GNU as and C write it: 0x… hexadecimal, 0b… binary, 0… octal, else decimal. Reads
// the digits from p; returns p itself when there are none. Past 32 bits wide is set and the
// value is kept within them.
const char* readCStyleLiteral(const char* p, const char* end, std::uint32_t& value, bool& wide);

}  // namespace ky
