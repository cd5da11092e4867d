#include "window/window_place.h"

#include <algorithm>

namespace ky {

namespace {

int placeOnAxis(int fixed, int length, int first, int areaLength) {
  const int last = first + areaLength - length;  // the farthest start that still fits
  return std::max(first, std::min(fixed, last));
}

}  // namespace

QPoint windowPlace(QPoint fixed, QSize size, const QRect& available) {
  return {placeOnAxis(fixed.x(), size.width(), available.left(), available.width()),
          placeOnAxis(fixed.y(), size.height(), available.top(), available.height())};
}

}  // namespace ky
