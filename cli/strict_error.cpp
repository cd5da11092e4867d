#include "strict_error.h"

namespace ky {
namespace {

constexpr std::string_view kWarning = "Attention: ";

// One warning of the report ("Attention: la largeur de l'image" CR LF "n'est pas 32 pixels.") as
// the words alone on one line.
std::string asClause(std::string_view paragraph) {
  if (paragraph.starts_with(kWarning)) paragraph.remove_prefix(kWarning.size());
  if (paragraph.ends_with('.')) paragraph.remove_suffix(1);
  std::string clause;
  for (const char c : paragraph) {
    if (c == '\n') continue;
    clause += c == '\r' ? ' ' : c;
  }
  return clause;
}

}  // namespace

std::string strictErrorText(std::string_view report) {
  std::string line = "erreur avec --strict: ";
  bool first = true;
  // Warnings are paragraphs, apart by an empty line.
  while (!report.empty()) {
    const auto end = report.find("\r\n\r\n");
    const std::string_view paragraph = report.substr(0, end);
    if (!paragraph.empty()) {
      if (!first) line += "; ";
      line += asClause(paragraph);
      first = false;
    }
    if (end == std::string_view::npos) break;
    report.remove_prefix(end + 4);
  }
  return line;
}

}  // namespace ky
