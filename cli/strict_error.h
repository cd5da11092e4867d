#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ky {

// Under --strict a warning is an error: each warning of the sheet report (two lines in the
// window) and each further warning line becomes one line that says so, "erreur avec --strict:
// la largeur de l'image n'est pas 32 pixels". report: the report's text, or empty.
std::vector<std::string> strictErrorLines(std::string_view report,
                                          const std::vector<std::string>& warnings);

}  // namespace ky
