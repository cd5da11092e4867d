#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/conversion_observer.h"
#include "engine/sprite_sheet.h"

namespace ky {

// The three planes of one sprite row. Bit (S-1-x) of each word belongs to column x, so the leftmost
// pixel is the most significant digit of the binary literal.
struct RowBits {
  int size = 0;  // S
  std::uint32_t mask = 0;
  std::uint32_t dark = 0;
  std::uint32_t light = 0;

  // The plane as S characters '0' or '1', column 0 first.
  std::string maskText() const { return digits(mask); }
  std::string darkText() const { return digits(dark); }
  std::string lightText() const { return digits(light); }

  std::string digits(std::uint32_t plane) const;
};

namespace detail {
// The eight binary digits of every byte value, most significant first.
constexpr std::array<std::array<char, 8>, 256> makeDigitTable() {
  std::array<std::array<char, 8>, 256> table{};
  for (std::size_t v = 0; v < 256; ++v)
    for (std::size_t bit = 0; bit < 8; ++bit) table[v][bit] = (v >> (7 - bit)) & 1u ? '1' : '0';
  return table;
}
inline constexpr auto kDigits = makeDigitTable();
}  // namespace detail

// Writes `count` binary digits of `plane`, starting at column `first` of a row of `size` columns.
// Returns the end of what was written. The writers' hot path, hence inline.
inline char* putDigits(char* out, std::uint32_t plane, int size, int first, int count) {
  int x = first;
  const int end = first + count;
  for (; x + 8 <= end; x += 8) {
    const auto byte = static_cast<std::uint8_t>(plane >> (size - x - 8));
    std::memcpy(out, detail::kDigits[static_cast<std::size_t>(byte)].data(), 8);
    out += 8;
  }
  for (; x < end; ++x) *out++ = (plane >> (size - 1 - x)) & 1u ? '1' : '0';
  return out;
}

// Gathers bit 0 of each of the eight bytes of v into one byte, byte 0 (the lowest address) on top:
// eight columns' classes, or eight '0'/'1' digits, as eight bits of a plane.
constexpr std::uint32_t packBytes(std::uint64_t v) {
  return static_cast<std::uint32_t>(((v & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
}

// Copies text to out and returns its end; with putDigits, how the writers build their lines.
inline char* putText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Reads pixels (0, y) .. (S-1, y), telling the observer of each read before it happens.
RowBits readRow(const SpriteSheet& sheet, int y, ConversionObserver& observer);

// The same for rows top .. top+count-1 into rows[0 .. count-1]: a sprite's rows classified in one
// call to the source, then turned into plane bits.
void readRows(const SpriteSheet& sheet, int top, int count, ConversionObserver& observer,
              RowBits* rows);

// The plane bits of s pixels' classes (s a multiple of 8, at most 32).
RowBits packRow(const PixelClass* classes, int s);

}  // namespace ky
