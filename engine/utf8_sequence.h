#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ky {

// The code point of the UTF-8 sequence at text[at], and its length; length 0 when the bytes
// are not UTF-8 (overlong forms, surrogates and values past U+10FFFF included).
struct Utf8Sequence {
  std::uint32_t code = 0;
  std::size_t length = 0;
};
Utf8Sequence utf8SequenceAt(std::string_view text, std::size_t at);

// C0 with TAB, DEL, C1: characters that break a line or reach a terminal as a command.
inline bool isControlCode(std::uint32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

}  // namespace ky
