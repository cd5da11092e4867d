#pragma once

namespace ky {

// ASCII's letters and digits, whatever the locale: labels, directives and numbers are ASCII to
// every assembler and C compiler; other bytes (UTF-8 included) are never letters here.
constexpr bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool isAsciiAlnum(char c) {
  return isAsciiLetter(c) || isAsciiDigit(c);
}
// The one case fold: A–Z to a–z, every other byte as it is.
constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

}  // namespace ky
