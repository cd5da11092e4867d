#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace ky {

// The digits of every 16-bit word, looked up: a word is written with one load and one store, in
// place of the divisions or the digit by digit work of a general conversion.

// A word's decimal digits, left-aligned, with their count in the last byte.
struct DecimalWord {
  std::array<char, 7> digits;
  std::uint8_t length;
};
static_assert(sizeof(DecimalWord) == 8);
extern const std::array<DecimalWord, 65536> kDecimalWords;
// The four decimal digits, leading zeros kept, of every value under 10,000.
extern const std::array<std::array<char, 4>, 10000> kDecimalGroups;
// The four uppercase hexadecimal digits of every 16-bit word.
extern const std::array<std::array<char, 4>, 65536> kHexWords;

// The decimal writers store a few bytes past the digits, which the next piece of the line covers:
// the room they take at most beyond what they write.
inline constexpr std::size_t kDecimalSlack = 3;

// value < 65536, without leading zeros.
inline char* putDecimal16(char* out, std::uint32_t value) {
  const DecimalWord& word = kDecimalWords[value];
  std::memcpy(out, &word, sizeof word);
  return out + word.length;
}

// Any 32-bit value, without leading zeros: the digits above the last five, then those five.
inline char* putDecimal32(char* out, std::uint32_t value) {
  if (value < 65536) return putDecimal16(out, value);
  const std::uint32_t high = value / 100000;  // up to 42,949
  const std::uint32_t low = value % 100000;
  if (high != 0) out = putDecimal16(out, high);
  *out++ = static_cast<char>('0' + low / 10000);
  std::memcpy(out, kDecimalGroups[low % 10000].data(), 4);
  return out + 4;
}

inline char* putHex16(char* out, std::uint32_t value) {
  std::memcpy(out, kHexWords[value].data(), 4);
  return out + 4;
}

}  // namespace ky
