#pragma once

#include <QList>
#include <QRgb>
#include <QWidget>

#include "picture/model/picture.h"

class QPaintEvent;

namespace ky {

// The sheet box: holds the opened picture, takes its size, and paints only the rows that are
// exposed. A tall sheet (100,000 sprites) never gets a pixmap or image of its own.
class SheetView final : public QWidget {
  Q_OBJECT

 public:
  explicit SheetView(QWidget* parent = nullptr);

  // The box resizes to the picture; its place stays.
  void setPicture(Picture picture);
  // Drops the picture; the box keeps its size and shows its white background.
  void clearPicture();
  const Picture& picture() const { return picture_; }

  // The rectangle the last paint event asked for, in this widget's coordinates.
  QRect lastPaintedRect() const { return lastPainted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Picture picture_;
  QList<QRgb> colours_;
  QRect lastPainted_;
};

}  // namespace ky
