#pragma once

class QWidget;

namespace ky {

// Whether Tab stops at widget inside window: a visible, enabled control that takes focus by Tab;
// of an exclusive option group only the selected button, so that each group is one stop.
bool isTabStop(const QWidget* widget, const QWidget* window);

// The stop Tab (forward) or Shift+Tab moves to from `from` along window's focus chain, which holds
// the fixed tab order; nullptr when there is none.
QWidget* nextTabStop(QWidget* window, QWidget* from, bool forward);

}  // namespace ky
