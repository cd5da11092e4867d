#include "window/mode_look.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ky {

ModeLook modeLook(SpriteSize size) {
  if (size == SpriteSize::Large) {
    return {QStringLiteral("Graphlib"),
            QStringLiteral("Genlib"),
            true,
            QStringLiteral("Ky 32x32"),
            QStringLiteral(":/icons/mode32.png"),
            QRect(0, 0, 32, 32)};
  }
  return {QStringLiteral("Non masqué"),
          QStringLiteral("Masqué"),
          false,
          QStringLiteral("Ky 16x16"),
          QStringLiteral(":/icons/mode16.png"),
          QRect(8, 8, 16, 16)};
}

int sheetTop(int n, SpriteSize size) {
  const std::int64_t s = edge(size);
  const std::int64_t top = s - std::int64_t{n} * s;
  return static_cast<int>(std::clamp<std::int64_t>(top, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace ky
