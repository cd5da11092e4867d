#include "window/sheet_view.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <cstdint>
#include <cstring>
#include <utility>

namespace ky {

SheetView::SheetView(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
}

void SheetView::setPicture(Picture picture) {
  picture_ = std::move(picture);
  const auto& palette = picture_.argbPalette();
  colours_ = QList<QRgb>(palette.begin(), palette.end());
  // An index past a short palette must still name a colour: transparent, like "no colour".
  colours_.resize(Picture::kPaletteSize, 0);
  if (!picture_.isNull()) resize(picture_.width(), picture_.height());
  update();
}

void SheetView::clearPicture() {
  picture_ = Picture();
  colours_.clear();
  update();
}

void SheetView::paintEvent(QPaintEvent* event) {
  lastPainted_ = event->rect();
  if (picture_.isNull()) return;
  // Only the kept columns have pixels; the viewport never shows more of them.
  const QRect area = event->rect() & QRect(0, 0, picture_.keptWidth(), picture_.height());
  if (area.isEmpty()) return;

  // Only the exposed rows are copied: as palette indices with the palette as colour table, or as
  // exact colours when the picture has more than its palette holds.
  const bool exact = picture_.hasExactColours();
  QImage rows(area.width(), area.height(), exact ? QImage::Format_ARGB32 : QImage::Format_Indexed8);
  if (rows.isNull()) return;  // no memory for it: the white background stays
  const auto width = static_cast<std::size_t>(area.width());
  if (exact) {
    for (int y = 0; y < area.height(); ++y) {
      std::memcpy(rows.scanLine(y), picture_.argbRow(area.top() + y) + area.left(),
                  width * sizeof(std::uint32_t));
    }
  } else {
    rows.setColorTable(colours_);
    for (int y = 0; y < area.height(); ++y) {
      std::memcpy(rows.scanLine(y), picture_.row(area.top() + y) + area.left(), width);
    }
  }
  QPainter painter(this);
  painter.drawImage(area.topLeft(), rows);
}

}  // namespace ky
