#include "window/main_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QUrl>

#include <utility>

#include "window/accessible_roles.h"
#include "window/announcer.h"
#include "window/help_texts.h"
#include "window/mode_look.h"
#include "window/name_list.h"
#include "window/output_box.h"
#include "window/sheet_view.h"
#include "window/tab_chain.h"
#include "window/window_fonts.h"
#include "window/window_palette.h"
#include "window/window_place.h"
#include "window/window_resources.h"

namespace ky {

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
  initWindowResources();
  installAccessibleRoles();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Ky 16x16-32x32"));
  setFont(windowFont());
  setPalette(fixedPalette());
  setAutoFillBackground(true);
  setFixedSize(585, 313);
  placeOnScreen();
  build(this);
  announcer_ = new Announcer(this);

  connect(sizeGroup, &QButtonGroup::idToggled, this, [this](int edgeId, bool on) {
    if (on) enterMode(static_cast<SpriteSize>(edgeId));
  });
  connect(HScroll1, &QScrollBar::valueChanged, this, &Form1::showSprite);
  connect(HScroll1, &QScrollBar::sliderMoved, this, &Form1::showSprite);
  connect(Combo1, &QComboBox::activated, this, &Form1::selectSprite);
  connect(Combo1, &NameList::enterPressed, this, &Form1::renameSprite);
  connect(Command1, &QPushButton::clicked, this, &Form1::openSheet);
  connect(Command2, &QPushButton::clicked, this, &Form1::createSource);
  connect(Command3, &QPushButton::clicked, this, &Form1::showHelp);
  connect(Command4, &QPushButton::clicked, this, &QWidget::close);
  connect(Command5, &QPushButton::clicked, this, &Form1::copyOutput);

  setAcceptDrops(true);
  Option4->setChecked(true);
  Command3->setFocus();
}

void Form1::placeOnScreen() {
  move(windowPlace(QPoint(105, 160), frameGeometry().size(), screen()->availableGeometry()));
}

// Shown, the window has its frame, which must fit as well.
void Form1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) placeOnScreen();
}

void Form1::setSheetPicture(ky::Picture picture) {
  Picture1->setPicture(std::move(picture));
}

const ky::Picture& Form1::sheetPicture() const {
  return Picture1->picture();
}

void Form1::enterMode(SpriteSize size) {
  const ModeLook look = modeLook(size);
  Option3->setText(look.formatCaption);
  Option5->setText(look.otherFormatCaption);
  Check1->setVisible(look.sizeLinesOffered);
  text2->setOutputText(look.outputText);
  Picture1->clearPicture();
  setWindowIcon(QIcon(look.iconPath));
  Combo1->clear();
  Combo1->setEditText(QStringLiteral("(vide)"));
  Text5->clear();
  Text4->clear();
  Text3->clear();
  Text1->clear();
  Picture2->setGeometry(look.viewport);
}

void Form1::showSprite(int n) {
  Picture1->move(Picture1->x(), sheetTop(n, spriteSize()));
  // After a mode switch the list is empty while the bar keeps its range: nothing to select.
  Combo1->selectEntry(n - 1);
}

void Form1::goToSprite(int n) {
  HScroll1->setValue(n);
}

// The user's choice in the list. A name outside the bar's range is ignored, as the bar would
// refuse the value.
void Form1::selectSprite(int nameIndex) {
  const int n = nameIndex + 1;
  if (n < HScroll1->minimum() || n > HScroll1->maximum()) return;
  HScroll1->setValue(n);
}

// Before any sheet, or after a mode switch, the bar names no entry: the rename is ignored.
void Form1::renameSprite() {
  const int index = HScroll1->value() - 1;
  if (!Combo1->hasEntry(index)) return;
  const QString name = Combo1->currentText();
  Combo1->setEntry(index, name);
  Combo1->setEditText(Combo1->entry(index));
  Combo1->lineEdit()->selectAll();
}

void Form1::copyOutput() {
  QGuiApplication::clipboard()->setText(text2->outputText());
  announcer_->say(QStringLiteral("texte copi\u00E9"));
}

QString Form1::announcement() const {
  return announcer_->message();
}

void Form1::openSheet() {
  const QString path = chooseFile_(this);
  // A cancelled dialog leaves everything as it was, names typed for the open sheet included.
  if (path.isEmpty()) return;
  openFile(path);
}

void Form1::openFile(const QString& path) {
  announcer_->say(openSheetFile(*this, spriteSize(), path));
}

void Form1::openStartFile(const QString& path) {
  announcer_->say(openSheetFile(*this, spriteSize(), path, StartMode::FromWidth));
}

void Form1::createSource() {
  announcer_->say(runCreate(*this, modeLook(spriteSize()).iconPath, convert_,
                            [this](int n) { goToSprite(n); }));
}

void Form1::showHelp() {
  text2->setOutputText(helpText(spriteSize()));
  announcer_->say(QStringLiteral("Aide affich\u00E9e dans \u00AB Texte produit \u00BB"));
}

namespace {

// The first local file of a drag, or nothing.
QString droppedFile(const QMimeData* mime) {
  if (mime == nullptr) return {};
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return {};
}

}  // namespace

bool Form1::focusNextPrevChild(bool next) {
  QWidget* const stop = nextTabStop(this, focusWidget(), next);
  if (stop == nullptr) return false;
  stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
  if (!droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
  const QString path = droppedFile(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  openFile(path);
}

}  // namespace ky
