/*
 * Compares tokens and reads number literals in place, without copying the text.
 */
#include "engine/reverse/text_tokens.h"

#include "engine/ascii.h"

namespace ky {
namespace {

// 99 is above every base, so it ends the digit loop.
int digitValue(char c) {
  if (isAsciiDigit(c)) return c - '0';
  const char l = asciiLower(c);
  if (l >= 'a' && l <= 'f') return l - 'a' + 10;
  return 99;
}

}  // namespace

bool equalsIgnoringCase(std::string_view token, std::string_view lower) {
  if (token.size() != lower.size()) return false;
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (asciiLower(token[i]) != lower[i]) return false;
  }
  return true;
}

const char* readCStyleLiteral(const char* p, const char* end, std::uint32_t& value, bool& wide) {
  unsigned base = 10;
  const char* digits = p;
  if (end - p >= 2 && p[0] == '0' && ((p[1] | 0x20) == 'x' || (p[1] | 0x20) == 'b')) {
    base = (p[1] | 0x20) == 'x' ? 16 : 2;
    digits = p + 2;
  } else if (p != end && *p == '0') {
    // The leading 0 stays among the digits, so a lone "0" reads as zero.
    base = 8;
  }
  std::uint64_t v = 0;
  wide = false;
  const char* q = digits;
  for (int d; q != end && (d = digitValue(*q)) < static_cast<int>(base); ++q) {
    v = v * base + static_cast<unsigned>(d);
    // Cut back at each digit, v cannot overflow 64 bits: 0x100000001 leaves 1 with wide set.
    if (v > 0xFFFFFFFFu) {
      wide = true;
      v &= 0xFFFFFFFFu;
    }
  }
  // A bare "0x" ends here too, with value left untouched.
  if (q == digits) return p;
  value = static_cast<std::uint32_t>(v);
  return q;
}

}  // namespace ky
