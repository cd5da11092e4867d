#include "window/name_list.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ky {

NameList::NameList(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // Inline completion would turn a typed "sp" into "sprite1" before Enter.
  setCompleter(nullptr);
  lineEdit()->installEventFilter(this);
}

void NameList::selectEntry(int index) {
  if (!hasEntry(index)) return;
  setCurrentIndex(index);
}

bool NameList::takeEnter(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  event->accept();
  emit enterPressed();
  return true;
}

void NameList::keyPressEvent(QKeyEvent* event) {
  if (!takeEnter(event)) QComboBox::keyPressEvent(event);
}

// The edit field can hold the focus itself; its Enter must not reach QLineEdit::returnPressed.
bool NameList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
    return takeEnter(static_cast<QKeyEvent*>(event));
  }
  return QComboBox::eventFilter(watched, event);
}

}  // namespace ky
