/*
 * Escapes a file name for a make rule in one pass, and refuses names with a line break, which the
 * escaping leaves as they are.
 */
#include "cli/make_names.h"

#include "engine/quoting.h"

namespace ky {

std::string makeEscaped(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 8);
  std::size_t backslashes = 0;
  for (const char c : name) {
    if (c == ' ' || c == '\t' || c == '#') {
      // Doubles the backslashes already written, then adds the one that escapes c.
      out.append(backslashes + 1, '\\');
    } else if (c == '$') {
      out += '$';
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
    out += c;
  }
  return out;
}

std::optional<std::string> makeNameProblem(std::string_view name) {
  if (name.find_first_of("\n\r") == std::string_view::npos) return std::nullopt;
  return "le nom " + quoted(name) +
         " contient un saut de ligne, que make ne sait pas lire: renommez le fichier";
}

}  // namespace ky
