#pragma once

#include <QString>
#include <QWidget>

namespace ky {

// Tells assistive technology the result of a command without taking the focus from the button
// the user pressed. Qt 6.4 on Linux has no announcement event, and Orca reads neither alerts nor
// name changes; it does read a notification that is shown. The announcer is that notification: a
// widget of no size, out of the tab chain, shown anew with each message as its name.
class Announcer final : public QWidget {
  Q_OBJECT

 public:
  explicit Announcer(QWidget* parent);

  void say(const QString& message);
  // The last message said; empty before the first.
  QString message() const { return accessibleName(); }
};

// A text of the window as one spoken line: its line breaks become spaces.
QString spokenLine(const QString& text);

}  // namespace ky
