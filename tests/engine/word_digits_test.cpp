#include "engine/word_digits.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace ky {
namespace {

// Every 16-bit word, the 32-bit values around each change of path and digit count, and random ones,
// against the standard library's conversions.
TEST(WordDigits, AsTheStandardLibraryWritesThem) {
  std::vector<std::uint32_t> values;
  for (std::uint32_t v = 0; v < 65536; ++v) values.push_back(v);
  for (std::uint64_t p = 10; p <= 10000000000ull; p *= 10)
    for (std::uint64_t v : {p - 1, p, p + 1, 65536 * p / 10})
      if (v <= 0xFFFFFFFFu) values.push_back(static_cast<std::uint32_t>(v));
  for (std::uint32_t v : {65535u, 65536u, 99999u, 100000u, 4294967295u}) values.push_back(v);
  std::mt19937 random(3);
  for (int i = 0; i < 100000; ++i) values.push_back(static_cast<std::uint32_t>(random()));

  for (const std::uint32_t v : values) {
    char expected[16];
    const std::string decimal(expected, std::to_chars(expected, expected + 16, v).ptr);
    char out[32];
    EXPECT_EQ(std::string(out, putDecimal32(out, v)), decimal);
    if (v >= 65536) continue;
    EXPECT_EQ(std::string(out, putDecimal16(out, v)), decimal);
    std::snprintf(expected, sizeof expected, "%04X", v);
    EXPECT_EQ(std::string(out, putHex16(out, v)), expected);
  }
}

}  // namespace
}  // namespace ky
