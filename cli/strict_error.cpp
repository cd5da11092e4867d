#include "cli/strict_error.h"

namespace ky {
namespace {

constexpr std::string_view kWarning = "Attention: ";

// One warning ("Attention: la largeur de l'image n'est pas 32 pixels.") as its words after the
// words that make it an error.
std::string asError(std::string_view warning) {
  if (warning.starts_with(kWarning)) warning.remove_prefix(kWarning.size());
  if (warning.ends_with('.')) warning.remove_suffix(1);
  return "erreur avec --strict: " + std::string(warning);
}

}  // namespace

std::vector<std::string> strictErrorLines(const std::vector<std::string>& warnings) {
  std::vector<std::string> lines;
  lines.reserve(warnings.size());
  for (const std::string& warning : warnings) lines.push_back(asError(warning));
  return lines;
}

}  // namespace ky
