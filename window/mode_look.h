#pragma once

#include <QRect>
#include <QString>

#include "engine/sprite_size.h"

namespace ky {

// What entering a mode puts on the window besides emptying it.
struct ModeLook {
  QString formatCaption;       // Option3
  QString otherFormatCaption;  // Option5
  bool sizeLinesOffered;       // Check1 visible
  QString outputText;
  QString iconPath;
  QRect viewport;  // Picture2 inside the 32 × 32 preview container
};

ModeLook modeLook(SpriteSize size);

// Picture1's top in the viewport that shows sprite n (from 1): -(n - 1) · S, kept in int range.
int sheetTop(int n, SpriteSize size);

}  // namespace ky
