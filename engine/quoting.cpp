#include "engine/quoting.h"

#include "engine/utf8_sequence.h"

namespace ky {

std::string shownToken(std::string_view token) {
  constexpr std::size_t kShown = 40;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  std::size_t at = 0;
  while (at < token.size() && at < kShown) {
    const Utf8Sequence s = utf8SequenceAt(token, at);
    if (s.length == 0 || isControlCode(s.code)) {
      const std::size_t bytes = s.length == 0 ? 1 : s.length;
      for (std::size_t i = 0; i < bytes; ++i) {
        const auto byte = static_cast<unsigned char>(token[at + i]);
        shown += "\\x";
        shown += kDigits[byte >> 4];
        shown += kDigits[byte & 0xF];
      }
      at += bytes;
      continue;
    }
    if (at + s.length > kShown) break;
    shown.append(token.substr(at, s.length));
    at += s.length;
  }
  if (at < token.size()) shown += "…";
  return quoted(shown);
}

}  // namespace ky
