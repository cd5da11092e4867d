#pragma once

class QWidget;

namespace ky {

// The stop Tab (forward) or Shift+Tab moves to from `from` along window's focus chain, which holds
// the fixed tab order: a visible, enabled control that takes focus by Tab; of an exclusive option
// group only the selected button, so that each group is one stop. nullptr when there is none.
QWidget* nextTabStop(QWidget* window, QWidget* from, bool forward);

}  // namespace ky
