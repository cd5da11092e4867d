#include "engine/header_text.h"

#include <cstdint>
#include <cstdio>

namespace ky {
namespace {

std::string hex(const char* format, unsigned value) {
  char out[16];
  std::snprintf(out, sizeof out, format, value);
  return out;
}

// The code point of the UTF-8 sequence at text[at], and its length; length 0 when the bytes
// are not UTF-8 (overlong forms, surrogates and values past U+10FFFF included).
struct Decoded {
  std::uint32_t code = 0;
  std::size_t length = 0;
};

// The lead bytes of multi-byte sequences: their marker bits, length and least code point.
struct Lead {
  std::uint8_t mask;
  std::uint8_t marker;
  std::size_t length;
  std::uint32_t least;
};
constexpr Lead kLeads[] = {{0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};

Decoded decodeAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  if (byte(0) < 0x80) return {byte(0), 1};
  for (const Lead& lead : kLeads) {
    if ((byte(0) & lead.mask) != lead.marker) continue;
    if (text.size() - at < lead.length) return {};
    std::uint32_t code = byte(0) & static_cast<std::uint8_t>(~lead.mask);
    for (std::size_t i = 1; i < lead.length; ++i) {
      if ((byte(i) & 0xC0) != 0x80) return {};
      code = code << 6 | (byte(i) & 0x3Fu);
    }
    if (code < lead.least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {code, lead.length};
  }
  return {};
}

bool isControl(std::uint32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

}  // namespace

std::optional<std::string> headerTextProblem(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Decoded d = decodeAt(text, at);
    if (d.length == 0) {
      return "texte qui n'est pas en UTF-8 (octet " +
             hex("0x%02X", static_cast<std::uint8_t>(text[at])) + ")";
    }
    if (d.code == '\r' || d.code == '\n') return "saut de ligne interdit";
    if (isControl(d.code)) return "caractère de contrôle " + hex("U+%04X", d.code) + " interdit";
    at += d.length;
  }
  return std::nullopt;
}

}  // namespace ky
