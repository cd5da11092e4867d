#include "cli/strict_error.h"

namespace ky {
namespace {

constexpr std::string_view kWarning = "Attention: ";

// One warning ("Attention: la largeur de l'image" CR LF "n'est pas 32 pixels.") as its words on
// one line, after the words that make it an error.
std::string asError(std::string_view warning) {
  if (warning.starts_with(kWarning)) warning.remove_prefix(kWarning.size());
  if (warning.ends_with('.')) warning.remove_suffix(1);
  std::string line = "erreur avec --strict: ";
  for (const char c : warning) {
    if (c == '\n') continue;
    line += c == '\r' ? ' ' : c;
  }
  return line;
}

}  // namespace

std::vector<std::string> strictErrorLines(std::string_view report,
                                          const std::vector<std::string>& warnings) {
  std::vector<std::string> lines;
  // The report's warnings are paragraphs, apart by an empty line.
  while (!report.empty()) {
    const auto end = report.find("\r\n\r\n");
    if (const std::string_view paragraph = report.substr(0, end); !paragraph.empty())
      lines.push_back(asError(paragraph));
    if (end == std::string_view::npos) break;
    report.remove_prefix(end + 4);
  }
  for (const std::string& warning : warnings) lines.push_back(asError(warning));
  return lines;
}

}  // namespace ky
