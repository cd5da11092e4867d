#pragma once

#include <QComboBox>
#include <QString>

class QKeyEvent;

namespace ky {

// The per-sprite name list: an editable combo box whose Enter belongs to the window. Qt's own
// Enter handling would insert the typed text as a new entry or jump to an entry of the same
// name; here Enter only raises enterPressed(). The user's choice of an entry is QComboBox's
// activated().
class NameList final : public QComboBox {
  Q_OBJECT

 public:
  explicit NameList(QWidget* parent = nullptr);

  // Selects entry index (shown in the edit field); an index with no entry is ignored. It raises
  // nothing: the window selects an entry only to follow the scroll bar, which already stands there.
  void selectEntry(int index);
  void setEntry(int index, const QString& text) { setItemText(index, text); }
  QString entry(int index) const { return itemText(index); }
  bool hasEntry(int index) const { return index >= 0 && index < count(); }

 signals:
  void enterPressed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool takeEnter(QKeyEvent* event);
};

}  // namespace ky
