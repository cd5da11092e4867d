#include "engine/header_text.h"

#include <cstdint>
#include <cstdio>

#include "engine/utf8_sequence.h"

namespace ky {
namespace {

std::string hex(const char* format, unsigned value) {
  char out[16];
  std::snprintf(out, sizeof out, format, value);
  return out;
}

}  // namespace

std::optional<std::string> headerTextProblem(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Sequence d = utf8SequenceAt(text, at);
    if (d.length == 0) {
      return "texte qui n'est pas en UTF-8 (octet " +
             hex("0x%02X", static_cast<std::uint8_t>(text[at])) + ")";
    }
    if (d.code == '\r' || d.code == '\n') return "saut de ligne interdit";
    if (isControlCode(d.code))
      return "caractère de contrôle " + hex("U+%04X", d.code) + " interdit";
    at += d.length;
  }
  return std::nullopt;
}

}  // namespace ky
