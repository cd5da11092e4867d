#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ky {

// Under --strict a warning is an error: each warning line becomes one line that says so,
// "erreur avec --strict: la largeur de l'image n'est pas 32 pixels".
std::vector<std::string> strictErrorLines(const std::vector<std::string>& warnings);

}  // namespace ky
