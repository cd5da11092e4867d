#include "window/tab_chain.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QWidget>

namespace ky {

namespace {

// Qt moves the Tab flag within a group to whichever button last had the focus, so a group's stop
// is decided here from its selection, not from the buttons' focus policies.
bool isTabStop(const QWidget* widget, const QWidget* window) {
  if (widget == nullptr || widget == window || widget->window() != window || !widget->isEnabled() ||
      !widget->isVisibleTo(window) || widget->focusProxy() != nullptr) {
    return false;
  }
  if (const auto* option = qobject_cast<const QAbstractButton*>(widget)) {
    const QButtonGroup* group = option->group();
    if (group != nullptr && group->exclusive()) {
      return option->isChecked() && widget->focusPolicy() != Qt::NoFocus;
    }
  }
  return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

}  // namespace

QWidget* nextTabStop(QWidget* window, QWidget* from, bool forward) {
  QWidget* const start = from != nullptr ? from : window;
  QWidget* widget = start;
  do {
    widget = forward ? widget->nextInFocusChain() : widget->previousInFocusChain();
    if (isTabStop(widget, window)) return widget;
  } while (widget != start);
  return nullptr;
}

}  // namespace ky
