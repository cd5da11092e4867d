#include "window/file_listing.h"

#include <QFileDialog>
#include <QFileSystemModel>

#include <utility>

namespace ky {

FileListing::FileListing(std::function<bool()> everyFile, QObject* parent)
    : QSortFilterProxyModel(parent), everyFile_(std::move(everyFile)) {}

void FileListing::install(QFileDialog& dialog, const QString& filter) {
  auto* listing =
      new FileListing([&dialog, filter] { return dialog.selectedNameFilter() == filter; }, &dialog);
  // Takes the listing and hands it the dialog's file system model as its source.
  dialog.setProxyModel(listing);
  connect(&dialog, &QFileDialog::filterSelected, listing, &FileListing::refilter);
}

void FileListing::setSourceModel(QAbstractItemModel* source) {
  if (auto* files = qobject_cast<QFileSystemModel*>(source)) files->setNameFilterDisables(true);
  QSortFilterProxyModel::setSourceModel(source);
}

Qt::ItemFlags FileListing::flags(const QModelIndex& index) const {
  const Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
  return everyFile_() ? flags | Qt::ItemIsEnabled : flags;
}

void FileListing::sort(int column, Qt::SortOrder order) {
  if (sourceModel() != nullptr) sourceModel()->sort(column, order);
}

bool FileListing::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  if (everyFile_()) return true;
  const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
  return sourceModel()->flags(index).testFlag(Qt::ItemIsEnabled);
}

}  // namespace ky
