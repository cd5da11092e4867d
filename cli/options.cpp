#include "cli/options.h"

#include <algorithm>

#include "engine/sprite_header.h"

namespace ky {

ConvertSettings settingsForSheet(const ConvertOptions& options, int count) {
  ConvertSettings settings = options.settings;
  if (settings.naming == NamingMode::PerSprite) {
    std::vector<std::string> names = defaultSpriteNames(settings.generalName, count);
    const std::size_t given = std::min(names.size(), settings.spriteNames.size());
    std::copy_n(settings.spriteNames.begin(), given, names.begin());
    settings.spriteNames = std::move(names);
  }
  return settings;
}

}  // namespace ky
