#include "window/form_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <initializer_list>
#include <iterator>
#include <limits>

#include "window/accessible_names.h"
#include "window/button_keys.h"
#include "window/frame_style.h"
#include "window/name_list.h"
#include "window/option_style.h"
#include "window/output_box.h"
#include "window/sheet_view.h"
#include "window/window_fonts.h"

namespace ky {
namespace {

const QColor kGray192(192, 192, 192);
const QColor kGray128(128, 128, 128);

template <typename W>
W* place(W* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, int left, int top,
                 int width, int height) {
  auto* box = place(new QGroupBox(caption, parent), name, left, top, width, height);
  box->setFont(windowFont(true));
  return box;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top,
                    int width, int height) {
  auto* push = place(new QPushButton(caption, parent), name, left, top, width, height);
  push->setFont(windowFont(true));
  push->setAutoDefault(false);
  return push;
}

// Children of a frame would inherit its bold caption font; they carry the window's own.
template <typename W>
W* plain(W* widget) {
  widget->setFont(windowFont());
  return widget;
}

QLineEdit* textBox(QWidget* parent, const char* name, int left, int top, int width, int height,
                   bool readOnly) {
  auto* box = plain(place(new QLineEdit(parent), name, left, top, width, height));
  box->setMaxLength(std::numeric_limits<int>::max());
  box->setReadOnly(readOnly);
  if (readOnly) setColour(box, QPalette::Base, kGray192);
  return box;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, int left, int top,
              int width, int height) {
  auto* text = plain(place(new QLabel(caption, parent), name, left, top, width, height));
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return text;
}

QWidget* pictureBox(QWidget* box, const char* name, int left, int top, int width, int height,
                    const QColor& background) {
  place(box, name, left, top, width, height);
  box->setAutoFillBackground(true);
  setColour(box, QPalette::Window, background);
  box->setFont(outputFont());
  return box;
}

QRadioButton* option(QWidget* parent, const char* name, const QString& caption, int left, int top,
                     int width, int height, QStyle* optionStyle) {
  auto* choice = plain(place(new QRadioButton(caption, parent), name, left, top, width, height));
  choice->setStyle(optionStyle);
  return choice;
}

QButtonGroup* group(QWidget* owner, QRadioButton* first, int firstId, QRadioButton* second,
                    int secondId) {
  auto* buttons = new QButtonGroup(owner);
  buttons->setExclusive(true);
  buttons->addButton(first, firstId);
  buttons->addButton(second, secondId);
  return buttons;
}

}  // namespace

void FormControls::build(QWidget* form) {
  auto* optionStyle = new OptionStyle();
  optionStyle->setParent(form);
  ProgressBar1 = place(new QProgressBar(form), "ProgressBar1", 0, 0, 585, 6);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  buildFileFrame(form, optionStyle);
  buildDescriptionFrame(form, optionStyle);
  buildFormatFrame(form, optionStyle);
  buildOptionsAndOutput(form);
  auto* frameStyle = new FrameStyle();
  frameStyle->setParent(form);
  for (QGroupBox* box : {Frame3, Frame1[1], Frame2, Frame5, Frame4}) box->setStyle(frameStyle);
  groupOptions(form);
  setKeys(form);
  nameForScreenReaders(*this);
}

void FormControls::buildFileFrame(QWidget* form, QStyle* optionStyle) {
  Frame3 = frame(form, "Frame3", QStringLiteral("Fichier"), 0, 8, 273, 121);
  Command1 = button(Frame3, "Command1", QStringLiteral("Ouvrir"), 8, 16, 89, 17);
  HScroll1 = plain(place(new QScrollBar(Qt::Horizontal, Frame3), "HScroll1", 104, 8, 64, 32));
  HScroll1->setRange(0, 0);
  HScroll1->setValue(0);
  HScroll1->setSingleStep(1);
  HScroll1->setPageStep(1);
  HScroll1->setFocusPolicy(Qt::StrongFocus);
  // Made after HScroll1, so it lies above the bar's middle and only the arrows show.
  Picture = pictureBox(new QWidget(Frame3), "Picture", 120, 8, 32, 32, kGray192);
  Picture2 = pictureBox(new QWidget(Picture), "Picture2", 0, 0, 32, 32, Qt::white);
  Picture1 = new SheetView(Picture2);
  pictureBox(Picture1, "Picture1", 0, 0, 32, 32, Qt::white);
  Command2 = button(Frame3, "Command2", QStringLiteral("Créer"), 176, 16, 89, 17);
  setColour(Command2, QPalette::Button, kGray128);
  Text3 = textBox(Frame3, "Text3", 8, 48, 257, 19, true);
  Text1 = textBox(Frame3, "Text1", 8, 72, 257, 19, true);
  Option4 = option(Frame3, "Option4", QStringLiteral("Sprite 32x32"), 16, 96, 81, 17, optionStyle);
  Option6 = option(Frame3, "Option6", QStringLiteral("Sprite 16x16"), 144, 96, 97, 17, optionStyle);
}

void FormControls::buildDescriptionFrame(QWidget* form, QStyle* optionStyle) {
  Frame1[1] = frame(form, "Frame1_1", QStringLiteral("Description"), 0, 128, 273, 113);
  QGroupBox* description = Frame1[1];
  Label1[1] = label(description, "Label1_1", QStringLiteral("Nom général:"), 16, 16, 137, 17);
  Text5 = textBox(description, "Text5", 96, 16, 169, 19, false);
  Label1[0] = label(description, "Label1_0", QStringLiteral("Commentaire:"), 16, 40, 137, 17);
  Text4 = textBox(description, "Text4", 96, 40, 169, 19, false);
  Option1 =
      option(description, "Option1", QStringLiteral("Nom général"), 16, 64, 81, 17, optionStyle);
  Option2 = option(description, "Option2", QStringLiteral("Nom par sprite"), 144, 64, 89, 17,
                   optionStyle);
  Label2 = label(description, "Label2", QStringLiteral("Nom par sprite:"), 16, 88, 177, 17);
  Combo1 = plain(place(new NameList(description), "Combo1", 96, 88, 169, 21));
  Combo1->setEditText(QStringLiteral("(vide)"));
}

void FormControls::buildFormatFrame(QWidget* form, QStyle* optionStyle) {
  Frame2 = frame(form, "Frame2", QStringLiteral("Format"), 0, 240, 273, 33);
  Option3 = option(Frame2, "Option3", QStringLiteral("Graphlib"), 16, 16, 113, 13, optionStyle);
  Option5 = option(Frame2, "Option5", QStringLiteral("Genlib"), 144, 16, 81, 13, optionStyle);
  // Made after Option5, so it lies above that button's right end.
  Check1 = plain(place(new QCheckBox(QStringLiteral("Taille"), Frame2), "Check1", 208, 16, 57, 13));
  Check1->setStyle(optionStyle);
}

void FormControls::buildOptionsAndOutput(QWidget* form) {
  Frame5 = frame(form, "Frame5", QStringLiteral("Options"), 0, 272, 273, 41);
  Command3 = button(Frame5, "Command3", QStringLiteral("Aide"), 8, 16, 81, 17);
  Command3->setCursor(Qt::WhatsThisCursor);
  Command4 = button(Frame5, "Command4", QStringLiteral("Quitter"), 96, 16, 81, 17);
  Command5 = button(Frame5, "Command5", QStringLiteral("Copier"), 184, 16, 81, 17);

  Frame4 = frame(form, "Frame4", QStringLiteral("Sprite"), 280, 8, 305, 305);
  text2 = place(new OutputBox(Frame4), "text2", 8, 16, 289, 281);
  text2->setFont(outputFont());
  text2->setOutputText(QStringLiteral("Ky 32*32"));
}

void FormControls::groupOptions(QWidget* form) {
  sizeGroup = group(form, Option4, edge(SpriteSize::Large), Option6, edge(SpriteSize::Small));
  namingGroup = group(form, Option1, static_cast<int>(NamingMode::General), Option2,
                      static_cast<int>(NamingMode::PerSprite));
  formatGroup = group(form, Option3, kFirstLayout, Option5, kSecondLayout);
  // Option4 is left for the window's load to select, which enters the 32×32 mode.
  Option1->setChecked(true);
  Option3->setChecked(true);
}

// Frames, labels, picture boxes and the progress bar take no focus; the others keep the window's
// tab order. Return, the arrows and the shortcuts leave every caption as it is.
void FormControls::setKeys(QWidget* form) {
  QWidget* const order[] = {Command3, Command4, Command5, text2,    Option5, Option3,  Text4,
                            Text5,    Combo1,   Option1,  Option2,  Option6, Command1, Command2,
                            Text3,    Text1,    Option4,  HScroll1, Check1};
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QWidget::setTabOrder(order[i - 1], order[i]);
  }
  auto* keys = new ButtonKeys(form);
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
           Command1, Command2, Command3, Command4, Command5, Option1, Option2, Option3, Option4,
           Option5, Option6}) {
    keys->watch(button);
  }
  // Written out: the platform's standard keys differ (no Ctrl+Q for quitting on Windows).
  Command1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Command3->setShortcut(QKeySequence(Qt::Key_F1));
  Command4->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

SpriteSize FormControls::spriteSize() const {
  return Option4->isChecked() ? SpriteSize::Large : SpriteSize::Small;
}

bool FormControls::secondLayout() const {
  return formatGroup->checkedId() == kSecondLayout;
}

NamingMode FormControls::naming() const {
  return static_cast<NamingMode>(namingGroup->checkedId());
}

}  // namespace ky
