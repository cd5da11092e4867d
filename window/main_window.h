#pragma once

#include <QString>
#include <QWidget>

#include <utility>

#include "engine/conversion.h"
#include "engine/sprite_size.h"
#include "picture/model/picture.h"
#include "window/create_command.h"
#include "window/form_controls.h"
#include "window/open_command.h"

class QDragEnterEvent;
class QDropEvent;
class QShowEvent;

namespace ky {

class Announcer;

// Ky's one window. It holds all state: the sheet in Picture1, the settings, names and texts in
// the controls themselves. The mode is 32×32 exactly while Option4 is selected.
class Form1 final : public QWidget, public FormControls {
  Q_OBJECT

 public:
  explicit Form1(QWidget* parent = nullptr);

  // Puts a loaded picture into Picture1, which takes its size; nothing else changes.
  void setSheetPicture(ky::Picture picture);
  const ky::Picture& sheetPicture() const;

  void enterMode(SpriteSize size);
  // Shows sprite n (from 1) in the preview and selects its name: run by the scroll bar.
  void showSprite(int n);
  // Moves the scroll bar, and with it the preview and the list, to sprite n: the one way a
  // conversion's progress reaches the window.
  void goToSprite(int n);

  // Seams for tests: who answers the open dialog, and what "Créer" converts with.
  void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
  void setConverter(Converter convert) { convert_ = std::move(convert); }
  // "Ouvrir" without the dialog: what a dropped file and a file on the command line go through.
  void openFile(const QString& path);
  // The file ky is started with: as openFile, but a picture 16 pixels wide opens in 16×16 mode.
  void openStartFile(const QString& path);
  // The last result told to screen readers.
  QString announcement() const;

 public slots:
  void openSheet();
  void createSource();
  void showHelp();
  void copyOutput();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Tab and Shift+Tab walk the fixed order, each option group one stop at its selected button.
  bool focusNextPrevChild(bool next) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The fixed place, moved back onto the screen's available area where the window, frame
  // included, would reach past it (at a scale factor of 2, say).
  void placeOnScreen();
  void selectSprite(int nameIndex);
  void renameSprite();

  // Tells a screen reader what a command did; not one of the form's controls.
  Announcer* announcer_ = nullptr;
  FileChooser chooseFile_ = chooseSheetFile;
  Converter convert_ = static_cast<std::string (*)(const PixelSource&, int, const ConvertSettings&,
                                                   ConversionObserver&)>(convertSheet);
};

}  // namespace ky
