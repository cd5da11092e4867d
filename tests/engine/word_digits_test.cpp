#include "engine/word_digits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace ky {
namespace {

// Every 16-bit word, the 32-bit values around each change of path and digit count, and random ones,
// against the standard library's conversions; nothing stored past the room the line bounds give.
TEST(WordDigits, AsTheStandardLibraryWritesThem) {
  std::vector<std::uint32_t> values;
  for (std::uint32_t v = 0; v < 65536; ++v) values.push_back(v);
  for (std::uint64_t p = 10; p <= 10000000000ull; p *= 10)
    for (std::uint64_t v : {p - 1, p, p + 1, 65536 * p / 10})
      if (v <= 0xFFFFFFFFu) values.push_back(static_cast<std::uint32_t>(v));
  for (std::uint32_t v : {65535u, 65536u, 99999u, 100000u, 4294967295u}) values.push_back(v);
  std::mt19937 random(3);
  for (int i = 0; i < 100000; ++i) values.push_back(static_cast<std::uint32_t>(random()));

  // Writes with `put` into a buffer of guards, returning the text; false where a guard moved
  // further than `room`, the longest text and the slack the line bounds give, from its start.
  const auto written = [](auto put, std::uint32_t v, std::size_t room, std::string& text) {
    std::array<char, 32> out;
    out.fill('#');
    text.assign(out.data(), put(out.data(), v));
    return std::all_of(out.begin() + static_cast<std::ptrdiff_t>(room), out.end(),
                       [](char c) { return c == '#'; });
  };
  std::string text;
  for (const std::uint32_t v : values) {
    char expected[16];
    const std::string decimal(expected, std::to_chars(expected, expected + 16, v).ptr);
    EXPECT_TRUE(written(putDecimal32, v, 10 + kDecimalSlack, text)) << v;
    EXPECT_EQ(text, decimal);
    std::snprintf(expected, sizeof expected, "%08X", v);
    EXPECT_TRUE(written(putHex32, v, 8, text)) << v;
    EXPECT_EQ(text, expected);
    if (v >= 65536) continue;
    EXPECT_TRUE(written(putDecimal16, v, 5 + kDecimalSlack, text)) << v;
    EXPECT_EQ(text, decimal);
    char line[16];
    EXPECT_EQ(*putDecimal16(line, v), ',') << "the comma a line's next word needs, after " << v;
    std::snprintf(expected, sizeof expected, "%04X", v);
    EXPECT_TRUE(written(putHex16, v, 4, text)) << v;
    EXPECT_EQ(text, expected);
  }
}

}  // namespace
}  // namespace ky
