#pragma once

#include <string>
#include <string_view>

namespace ky::test {

// What ky-convert writes under --strict for one-line warnings it writes without: each
// "ky-convert: S: Attention: X." line as "ky-convert: S: erreur avec --strict: X".
inline std::string strictForm(std::string_view warnings) {
  constexpr std::string_view kWarning = ": Attention: ";
  std::string out;
  while (!warnings.empty()) {
    const auto end = warnings.find('\n');
    std::string_view line = warnings.substr(0, end);
    if (const auto at = line.find(kWarning); at != std::string_view::npos) {
      std::string_view words = line.substr(at + kWarning.size());
      if (words.ends_with('.')) words.remove_suffix(1);
      out.append(line.substr(0, at)).append(": erreur avec --strict: ").append(words);
    } else {
      out.append(line);
    }
    out += '\n';
    if (end == std::string_view::npos) break;
    warnings.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace ky::test
