#include "engine/quoting.h"

#include <cstddef>

#include "engine/utf8_sequence.h"

namespace ky {

std::string visible(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Sequence s = utf8SequenceAt(text, at);
    if (s.length != 0 && !isControlCode(s.code)) {
      out.append(text.substr(at, s.length));
      at += s.length;
      continue;
    }
    // A control shows each of its bytes, a byte that is not UTF-8 alone.
    const std::size_t bytes = s.length == 0 ? 1 : s.length;
    for (std::size_t i = 0; i < bytes; ++i) {
      const auto byte = static_cast<unsigned char>(text[at + i]);
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
    at += bytes;
  }
  return out;
}

std::string quoted(std::string_view text) {
  return "« " + visible(text) + " »";
}

std::string shownToken(std::string_view token) {
  constexpr std::size_t kShown = 40;
  if (token.size() <= kShown) return quoted(token);
  std::size_t n = kShown;
  while (n > 0 && (static_cast<unsigned char>(token[n]) & 0xC0) == 0x80) --n;
  return "« " + visible(token.substr(0, n)) + "… »";
}

}  // namespace ky
