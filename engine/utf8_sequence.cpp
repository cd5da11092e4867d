/*
 * Matches the first byte against a table of lead patterns, then folds in six bits per continuation
 * byte; `at` must be below text.size(), as that byte is read before any length test.
 */
#include "engine/utf8_sequence.h"

namespace ky {
namespace {

// The lead bytes of multi-byte sequences: their marker bits, length and least code point.
struct Lead {
  std::uint8_t mask;
  std::uint8_t marker;
  std::size_t length;
  std::uint32_t least;
};
constexpr Lead kLeads[] = {{0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};

}  // namespace

Utf8Sequence utf8SequenceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  if (byte(0) < 0x80) return {byte(0), 1};
  for (const Lead& lead : kLeads) {
    if ((byte(0) & lead.mask) != lead.marker) continue;
    // Ahead of the loop, so a sequence cut short by the end is refused unread.
    if (text.size() - at < lead.length) return {};
    std::uint32_t code = byte(0) & static_cast<std::uint8_t>(~lead.mask);
    for (std::size_t i = 1; i < lead.length; ++i) {
      if ((byte(i) & 0xC0) != 0x80) return {};
      // E2 82 AC: 0x2, 0x82, then 0x20AC.
      code = code << 6 | (byte(i) & 0x3Fu);
    }
    // C0 80 gives 0, under its least 0x80.
    if (code < lead.least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {code, lead.length};
  }
  // A stray continuation byte (80 to BF) or F8 and up matches no lead.
  return {};
}

}  // namespace ky
