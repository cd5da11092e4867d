#pragma once

#include <QSortFilterProxyModel>

#include <functional>

class QFileDialog;

namespace ky {

// The open dialog's listing, between the dialog's views and its file system model. Qt turns the
// caption "Tous les fichiers (*.*)" into the pattern "*.*", which hides every name without a dot;
// while that filter is chosen every file is listed here. Under the other filters the model's own
// matching decides, as before. The dialog keeps its captions and its patterns.
class FileListing final : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  // everyFile tells whether the filter that lists every file is the chosen one.
  explicit FileListing(std::function<bool()> everyFile, QObject* parent = nullptr);

  // Puts the listing on dialog, everything listed while filter is chosen.
  static void install(QFileDialog& dialog, const QString& filter);

  // The model disables the files its patterns refuse instead of hiding them; this listing hides
  // them, or enables them all for the every-file filter.
  void setSourceModel(QAbstractItemModel* source) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The model sorts, folders first; the listing keeps its order.
  void sort(int column, Qt::SortOrder order) override;
  // Lists again after the user chose another filter.
  void refilter() { invalidateFilter(); }

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  std::function<bool()> everyFile_;
};

}  // namespace ky
