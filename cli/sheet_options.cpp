#include "cli/sheet_options.h"

namespace ky {

SpriteSize sheetSize(const SheetOptions& options, SpriteSize given, int width) {
  return options.sizeFromWidth && width == edge(SpriteSize::Small) ? SpriteSize::Small : given;
}

}  // namespace ky
