#pragma once

#include <functional>

#include <QString>

#include "engine/sprite_size.h"

class QWidget;

namespace ky {

struct FormControls;

// Asks for the picture to open; an empty name means the user cancelled. A seam so that tests can
// choose the file without a modal dialog.
using FileChooser = std::function<QString(QWidget* parent)>;

// The open dialog with Ky's two filters, bitmaps preselected.
QString chooseSheetFile(QWidget* parent);

// "Ouvrir" once a file is chosen: loads it into Picture1, counts and checks it for size, lists the
// sprite names and puts the scroll bar on the first sprite. A file that cannot be used empties the
// sheet, the file name, the count and the list, and says why in the output box. Returns the count
// and the report, or the refusal, in one line for a screen reader.
//
// FromWidth is for the file ky is started with: a picture 16 pixels wide, which ky-convert reads in
// 16×16, switches a 32×32 window to 16×16 before it is opened.
enum class StartMode { Kept, FromWidth };
QString openSheetFile(FormControls& form, SpriteSize size, const QString& path,
                      StartMode mode = StartMode::Kept);

}  // namespace ky
