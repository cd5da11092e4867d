#pragma once

#include <string>
#include <string_view>

namespace ky {

// The sheet report's warnings as the one line of a --strict refusal: "erreur avec --strict: la
// largeur de l'image n'est pas 32 pixels", the two warnings joined by "; ".
std::string strictErrorText(std::string_view report);

}  // namespace ky
