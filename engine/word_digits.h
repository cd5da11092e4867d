#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace ky {

// The digits of every 16-bit word, looked up: a word is written with one load and one store, in
// place of the divisions or the digit by digit work of a general conversion. A row's time follows
// the count of its instructions more than its cache misses, so 16-bit words keep their one load
// from a table of every word; 32-bit values, whose table would be far larger, take small ones.

// A word's decimal digits, left-aligned, then commas, with the digits' count in the last byte: a
// word stored whole leaves the comma that follows it in a line in place.
struct DecimalWord {
  std::array<char, 7> digits;
  std::uint8_t length;
};
static_assert(sizeof(DecimalWord) == 8);
extern const std::array<DecimalWord, 65536> kDecimalWords;
// The three decimal digits, leading zeros kept, of every value under 1,000.
extern const std::array<std::array<char, 4>, 1000> kDecimalTriples;
// The four uppercase hexadecimal digits of every 16-bit word.
extern const std::array<std::array<char, 4>, 65536> kHexWords;

// The decimal writers store a few bytes past the digits, which the next piece of the line covers:
// the room they take at most beyond what they write.
inline constexpr std::size_t kDecimalSlack = 3;

// value < 65536, without leading zeros, a comma after them.
inline char* putDecimal16(char* out, std::uint32_t value) {
  const DecimalWord& word = kDecimalWords[value];
  std::memcpy(out, &word, sizeof word);
  return out + word.length;
}

// Any 32-bit value, without leading zeros: the digits above the last three or six (from the first
// entries of the word table), then those in groups of three, so that the tables a row touches stay
// in the first-level cache (a table of the last five digits missed it: 1.2 times the default).
inline char* putDecimal32(char* out, std::uint32_t value) {
  if (value < 65536) return putDecimal16(out, value);
  if (value < 1000000) {
    const std::uint32_t high = value / 1000;  // 65 to 999
    out = putDecimal16(out, high);
    std::memcpy(out, kDecimalTriples[value - 1000 * high].data(), 4);
    return out + 3;
  }
  const std::uint32_t high = value / 1000000;  // up to 4,294
  const std::uint32_t low = value - 1000000 * high;
  const std::uint32_t middle = low / 1000;
  out = putDecimal16(out, high);
  std::memcpy(out, kDecimalTriples[middle].data(), 4);
  std::memcpy(out + 3, kDecimalTriples[low - 1000 * middle].data(), 4);
  return out + 6;
}

inline char* putHex16(char* out, std::uint32_t value) {
  std::memcpy(out, kHexWords[value].data(), 4);
  return out + 4;
}

inline char* putHex32(char* out, std::uint32_t value) {
  return putHex16(putHex16(out, value >> 16), value & 0xFFFFu);
}

}  // namespace ky
