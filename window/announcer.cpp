#include "window/announcer.h"

#include <QRegularExpression>

namespace ky {

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Announcer"));
  setGeometry(0, 0, 0, 0);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void Announcer::say(const QString& message) {
  setAccessibleName(message);
  // Shown again, even with the same words: the user asked again.
  hide();
  show();
}

QString spokenLine(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
  return QString(text).replace(breaks, QStringLiteral(" ")).trimmed();
}

}  // namespace ky
