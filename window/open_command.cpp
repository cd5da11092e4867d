#include "window/open_command.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStringList>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/sprite_header.h"
#include "engine/sprite_sheet.h"
#include "picture/colours/colour_census.h"
#include "picture/colours/diagnostic_text.h"
#include "picture/files/picture_reader.h"
#include "picture/model/picture_error.h"
#include "picture/model/refusal_messages.h"
#include "window/announcer.h"
#include "window/file_listing.h"
#include "window/form_controls.h"
#include "window/name_list.h"
#include "window/output_box.h"
#include "window/sheet_hints.h"
#include "window/sheet_view.h"

namespace ky {
namespace {

QString refuse(FormControls& form, const QString& path, const QString& reason) {
  form.Picture1->clearPicture();
  form.Text1->clear();
  form.Text3->clear();
  form.Combo1->clear();
  form.Combo1->setEditText(QStringLiteral("(vide)"));
  form.HScroll1->setRange(0, 0);
  const QString name = QFileInfo(path).fileName();
  form.text2->setOutputText(
      QStringLiteral("Impossible d'ouvrir le fichier\r\n%1\r\n%2.").arg(name, reason),
      OutputBox::Lines::Wrapped);
  return QStringLiteral("Impossible d'ouvrir le fichier %1: %2.").arg(name, reason);
}

// Return in the file name's completion list accepts the dialog while the list is still open.
// Qt 6.4 drops the window system's activation of the main window as long as a popup is up, and
// the list closes only with the dialog, after that activation: the window then has the
// keyboard's input but never learns it is active, and Tab reaches nothing. The list is closed
// first, so the activation arrives with no popup in its way.
class SheetDialog final : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void done(int result) override {
    while (QWidget* popup = QApplication::activePopupWidget()) {
      if (!popup->close()) break;
    }
    QFileDialog::done(result);
  }
};

}  // namespace

QString chooseSheetFile(QWidget* parent) {
  // Qt's dialog reads and writes its history and last folder through QSettings, in the user's
  // QtProject.conf, and offers no switch for it. Ky keeps no state: the user-scope settings path
  // is one no file can be made under, so nothing is read and each write fails quietly.
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
  SheetDialog dialog(parent);
  // Qt's own dialog on every desktop: the settings path above and the listing below act on it
  // only (a desktop's native dialog keeps a history of its own).
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const QStringList filters = {QStringLiteral("Tous les fichiers (*.*)"),
                               QStringLiteral("Bitmap (*.bmp)")};
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(filters[1]);
  FileListing::install(dialog, filters[0]);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

QString openSheetFile(FormControls& form, SpriteSize size, const QString& path, StartMode mode) {
  Picture read;
  try {
    read = readPictureFile(QFile::encodeName(path).toStdString(), {}, FileKinds::RegularOnly);
  } catch (const PictureError& error) {
    return refuse(form, path, QString::fromUtf8(error.what()));
  } catch (const std::bad_alloc&) {
    return refuse(form, path, QString::fromUtf8(kNoMemoryForPicture));
  }
  if (mode == StartMode::FromWidth && size == SpriteSize::Large &&
      read.width() == edge(SpriteSize::Small)) {
    form.Option6->setChecked(true);  // the mode switch, which empties what Open fills below
    size = SpriteSize::Small;
  }
  form.Text1->setText(QDir::toNativeSeparators(path));
  form.Picture1->setPicture(std::move(read));
  const Picture& picture = form.Picture1->picture();
  const int count = countSprites(picture, size);
  form.Text3->setText(QStringLiteral("Nombre de sprites: %1").arg(count));
  // The colours that would leave sprites empty follow the report, which stays as it is.
  // Then, for a sheet drawn for another reading, where to find it.
  std::vector<std::string> lines = colourWarnings(warningCensus(picture, size));
  for (std::string& hint : sheetHints(picture.width(), size)) lines.push_back(std::move(hint));
  form.text2->setOutputText(
      QString::fromStdString(withWarnings(validateSheet(picture, size, count).text, lines)),
      OutputBox::Lines::Wrapped);

  form.Combo1->clear();
  if (form.Text5->text().isEmpty()) form.Text5->setText(QStringLiteral("sprite"));
  QStringList names;
  names.reserve(count);
  for (const std::string& name : defaultSpriteNames(form.Text5->text().toStdString(), count))
    names.push_back(QString::fromStdString(name));
  form.Combo1->addItems(names);
  // Entry 0 shows before the bar has its new range; the bar's value 1 then shows sprite 1.
  form.Combo1->selectEntry(0);
  form.HScroll1->setMinimum(1);
  form.HScroll1->setMaximum(count);
  form.HScroll1->setValue(1);
  return form.Text3->text() + QStringLiteral(". ") + spokenLine(form.text2->outputText());
}

}  // namespace ky
