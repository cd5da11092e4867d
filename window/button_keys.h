#pragma once

#include <QObject>

class QAbstractButton;

namespace ky {

// Keys Qt leaves out on a plain window (it is not a dialog), watched on each button it is installed
// on: Return and Enter press a push button, as Space does; the arrow keys move an option group's
// selection to the next or previous button, wrapping, with the focus, so that the same change
// runs as for a click.
class ButtonKeys final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  void watch(QAbstractButton* button);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ky
