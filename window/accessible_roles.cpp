#include "window/accessible_roles.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

#include "window/announcer.h"
#include "window/name_list.h"

namespace ky {
namespace {

// Qt's combo box interface is private; this one keeps what a screen reader uses of it (the role,
// the current entry as the value, the edit field inside, opening the list) and takes its name
// from the label.
class NameListAccessible final : public QAccessibleWidget {
 public:
  explicit NameListAccessible(NameList* list) : QAccessibleWidget(list, QAccessible::ComboBox) {
    addControllingSignal(QStringLiteral("activated(int)"));
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return list()->currentText();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.expandable = true;
    s.expanded = list()->view() != nullptr && list()->view()->isVisible();
    s.collapsed = !s.expanded;
    return s;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction()} << QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action == showMenuAction()) {
      list()->showPopup();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  NameList* list() const { return static_cast<NameList*>(widget()); }
};

QAccessibleInterface* kyAccessible(const QString& /*className*/, QObject* object) {
  if (auto* list = qobject_cast<NameList*>(object)) return new NameListAccessible(list);
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  if (qobject_cast<Announcer*>(object) != nullptr)
    return new QAccessibleWidget(widget, QAccessible::Notification);
  if (widget->objectName() == QLatin1String("Form1") && widget->isWindow())
    return new QAccessibleWidget(widget, QAccessible::Window);
  return nullptr;
}

}  // namespace

void installAccessibleRoles() {
  QAccessible::installFactory(kyAccessible);
}

}  // namespace ky
