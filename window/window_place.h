#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace ky {

// Where the window goes: at `fixed` along each axis where a window of `size` fits the screen's
// available area there, else moved back just far enough to fit (to the area's left or top edge
// when it is larger than the area).
QPoint windowPlace(QPoint fixed, QSize size, const QRect& available);

}  // namespace ky
