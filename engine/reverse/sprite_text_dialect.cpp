#include "engine/reverse/sprite_text_dialect.h"

#include <optional>

#include "engine/reverse/text_tokens.h"

namespace ky {
namespace {

bool isGnuDirective(std::string_view token) {
  for (const std::string_view name : {".byte", ".word", ".short", ".long"})
    if (equalsIgnoringCase(token, name)) return true;
  return false;
}

bool isCWord(std::string_view token) {
  for (const std::string_view word :
       {"const", "static", "extern", "unsigned", "volatile", "uint16_t", "uint32_t"})
    if (token == word) return true;
  return false;
}

// What one line says, or nothing for a line that says nothing (empty, a label alone).
std::optional<TextDialect> lineDialect(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i == line.size()) return std::nullopt;
  const std::string_view rest = line.substr(i);
  // '#' starts a preprocessor line in C and a comment line in GNU syntax: the next line tells.
  if (rest[0] == '#') return std::nullopt;
  if (rest.starts_with("/*") || rest.starts_with("//")) return TextDialect::C;
  if (rest[0] == '|') return TextDialect::Gnu;
  for (bool first = true;; first = false) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) return std::nullopt;
    if (line[i] == '|') return TextDialect::Gnu;
    std::size_t e = i;
    while (e < line.size() && !isBlank(line[e]) && line[e] != ':' && line[e] != '|' &&
           line[e] != ';' && line[e] != '[')
      ++e;
    const std::string_view token = line.substr(i, e - i);
    const bool label = e < line.size() && line[e] == ':';
    if (first && !label && isCWord(token)) return TextDialect::C;
    if (isGnuDirective(token)) return TextDialect::Gnu;
    if (token.empty() || !(label || (first && i == 0))) return TextDialect::Motorola;
    i = label ? e + 1 : e;
  }
}

}  // namespace

TextDialect detectDialect(std::string_view text) {
  text.remove_prefix(static_cast<std::size_t>(textStart(text) - text.data()));
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    if (const auto dialect = lineDialect(line)) return *dialect;
    if (eol == std::string_view::npos) break;
    text.remove_prefix(eol + 1);
  }
  return TextDialect::Motorola;
}

}  // namespace ky
