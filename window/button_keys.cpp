#include "window/button_keys.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QList>
#include <QPushButton>
#include <QRadioButton>

namespace ky {

namespace {

bool isReturn(const QKeyEvent& key) {
  return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
         (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// +1 for Right and Down, -1 for Left and Up, 0 for any other key.
int arrowStep(const QKeyEvent& key) {
  if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return 0;
  switch (key.key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
      return 1;
    case Qt::Key_Left:
    case Qt::Key_Up:
      return -1;
    default:
      return 0;
  }
}

// Qt's own arrows pick a neighbour by position: Up and Down find none in a row of two, and they
// never wrap. Here the group's order decides.
bool moveInGroup(QAbstractButton& option, int step) {
  const QButtonGroup* group = option.group();
  if (group == nullptr || step == 0) return false;
  const QList<QAbstractButton*> buttons = group->buttons();
  const auto count = buttons.size();
  const auto at = buttons.indexOf(&option);
  if (at < 0 || count < 2) return false;
  QAbstractButton* next = buttons[(at + step + count) % count];
  next->click();
  next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

}  // namespace

void ButtonKeys::watch(QAbstractButton* button) {
  button->installEventFilter(this);
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto& key = static_cast<const QKeyEvent&>(*event);
  if (auto* push = qobject_cast<QPushButton*>(watched); push != nullptr && isReturn(key)) {
    push->click();
    return true;
  }
  if (auto* option = qobject_cast<QRadioButton*>(watched))
    return moveInGroup(*option, arrowStep(key));
  return QObject::eventFilter(watched, event);
}

}  // namespace ky
