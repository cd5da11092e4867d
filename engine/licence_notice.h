#pragma once

#include <string_view>

namespace ky {

// What both programs' --version say after their name and version, in the layout of GNU programs.
inline constexpr std::string_view kLicenceNotice =
    "Copyright (C) 2026 the Ky developers\n"
    "Licence MIT <https://opensource.org/licenses/MIT>.\n"
    "Ceci est un logiciel libre. Vous êtes libre de le modifier et de le\n"
    "redistribuer. Ce logiciel n'est accompagné d'ABSOLUMENT AUCUNE GARANTIE,\n"
    "dans les limites permises par la loi.\n";

}  // namespace ky
