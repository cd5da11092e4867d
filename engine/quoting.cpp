#include "engine/quoting.h"

#include <cstddef>

namespace ky {

std::string visible(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&out, &kHex](unsigned char byte) {
    out.append("\\x").push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) {
        escape(byte);
      } else {
        out.push_back(static_cast<char>(byte));
      }
      ++i;
      continue;
    }
    // The length of a well-formed UTF-8 sequence starting here, or 0.
    const std::size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                               : byte >= 0xE0 && byte <= 0xEF ? 3
                               : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                              : 0;
    std::size_t valid = length != 0 && i + length <= text.size() ? length : 0;
    for (std::size_t k = 1; k < valid; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) valid = 0;
    }
    if (valid != 0) {
      const auto second = static_cast<unsigned char>(text[i + 1]);
      const bool overlong = (byte == 0xE0 && second < 0xA0) || (byte == 0xF0 && second < 0x90);
      const bool surrogate = byte == 0xED && second >= 0xA0;
      const bool beyond = byte == 0xF4 && second >= 0x90;
      const bool c1 = byte == 0xC2 && second <= 0x9F;
      if (overlong || surrogate || beyond || c1) valid = 0;
    }
    if (valid == 0) {
      // A C1 control shows both its bytes; a stray byte shows alone.
      const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                      static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                      static_cast<unsigned char>(text[i + 1]) <= 0x9F;
      escape(byte);
      if (c1) escape(static_cast<unsigned char>(text[i + 1]));
      i += c1 ? 2 : 1;
      continue;
    }
    out.append(text.substr(i, valid));
    i += valid;
  }
  return out;
}

std::string quoted(std::string_view text) {
  return "« " + visible(text) + " »";
}

std::string shownToken(std::string_view token) {
  constexpr std::size_t kShown = 40;
  if (token.size() <= kShown) return ky::quoted(token);
  std::size_t n = kShown;
  while (n > 0 && (static_cast<unsigned char>(token[n]) & 0xC0) == 0x80) --n;
  return "« " + visible(token.substr(0, n)) + "… »";
}

}  // namespace ky
