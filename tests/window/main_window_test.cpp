#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include "picture/model/picture_builder.h"
#include "window/frame_style.h"
#include "window/main_window.h"
#include "window/name_list.h"
#include "window/output_box.h"
#include "window/sheet_view.h"
#include "window/window_place.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;

// A sheet of `count` S-wide sprites: white, except sprite `marked` (from 1), which is black.
ky::Picture sheet(int edge, int count, int marked = 0) {
  ky::PictureBuilder builder(edge, edge * count);
  for (int y = 0; y < builder.height(); ++y) {
    const std::uint8_t index = builder.intern(y / edge + 1 == marked ? kBlack : kWhite);
    std::fill_n(builder.row(y), edge, index);
  }
  return std::move(builder).finish();
}

// What Open leaves behind for a sheet of `count` sprites named sprite1.. (its next steps aside).
void openLike(ky::Form1& form, int edge, int count) {
  form.setSheetPicture(sheet(edge, count));
  for (int i = 0; i < count; ++i) {
    form.Combo1->insertItem(i, QStringLiteral("sprite%1").arg(i + 1));
  }
  form.Combo1->selectEntry(0);
  form.HScroll1->setMinimum(1);
  form.HScroll1->setMaximum(count);
  form.HScroll1->setValue(1);
}

QString captionOf(const QWidget* widget) {
  if (const auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return line->text();
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
  if (const auto* out = qobject_cast<const ky::OutputBox*>(widget)) return out->outputText();
  return {};
}

QImage iconImage(const QIcon& icon) {
  return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A shown, active window: keys reach the focused control as a user's would.
void showActive(ky::Form1& form) {
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
}

QString focused() {
  const QWidget* widget = QApplication::focusWidget();
  return widget != nullptr ? widget->objectName() : QString();
}

// The stops Tab (or Shift+Tab) visits from the focused control until it comes back to it.
QStringList walkTabs(bool forward) {
  QStringList stops;
  const QString start = focused();
  for (int i = 0; i < 40; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                    forward ? Qt::NoModifier : Qt::ShiftModifier);
    stops << focused();
    if (stops.last() == start) break;
  }
  return stops;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startControls_data();
  void startControls();
  void startWindow();
  void stackedControls_data();
  void stackedControls();
  void framesHoldTheirControls_data();
  void framesHoldTheirControls();
  void fonts();
  void optionGroups();
  void textBoxesHaveNoLengthLimit();
  void modeSwitch_data();
  void modeSwitch();
  void reselectingTheModeKeepsTheFields();
  void navigation_data();
  void navigation();
  void listOutsideTheBarIsIgnored();
  void renameByEnter_data();
  void renameByEnter();
  void renameWithoutSheetIsIgnored();
  void copier_data();
  void copier();
  void copierAfterUserEdit();
  void longTextGoesInAsOneDocument();
  void tabOrder();
  void tabChain_data();
  void tabChain();
  void tabLeavesTheOutputAlone();
  void arrowsInGroups_data();
  void arrowsInGroups();
  void returnPressesButtons_data();
  void returnPressesButtons();
  void shortcuts_data();
  void shortcuts();
  void textBoxKeysStayTheirs();
  void accessibleNames_data();
  void accessibleNames();
  void accessibleRoles();
  void darkPaletteLooksTheSame();
  void windowPlace_data();
  void windowPlace();
  void windowInsideScreen();
  void windowInsideScreenAtScale2();
  void tallSheetPaintsOnlyExposedRows();
  // Last: it runs and ends the application's event loop.
  void quitterClosesTheWindow();
};

void MainWindowTest::startControls_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("container");
  QTest::addColumn<QRect>("place");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("checked");  // -1: no check state

  const auto row = [](const char* name, const char* kind, const char* in, QRect place,
                      const QString& caption, int checked = -1) {
    QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(in) << place << caption
                        << checked;
  };
  row("ProgressBar1", "QProgressBar", "Form1", {0, 0, 585, 6}, {});
  row("Frame3", "QGroupBox", "Form1", {0, 8, 273, 121}, u"Fichier"_qs);
  row("Command1", "QPushButton", "Frame3", {8, 16, 89, 17}, u"Ouvrir"_qs);
  row("HScroll1", "QScrollBar", "Frame3", {104, 8, 64, 32}, {});
  row("Picture", "QWidget", "Frame3", {120, 8, 32, 32}, {});
  row("Picture2", "QWidget", "Picture", {0, 0, 32, 32}, {});
  row("Picture1", "ky::SheetView", "Picture2", {0, 0, 32, 32}, {});
  row("Command2", "QPushButton", "Frame3", {176, 16, 89, 17}, u"Créer"_qs);
  row("Text3", "QLineEdit", "Frame3", {8, 48, 257, 19}, {});
  row("Text1", "QLineEdit", "Frame3", {8, 72, 257, 19}, {});
  row("Option4", "QRadioButton", "Frame3", {16, 96, 81, 17}, u"Sprite 32x32"_qs, 1);
  row("Option6", "QRadioButton", "Frame3", {144, 96, 97, 17}, u"Sprite 16x16"_qs, 0);
  row("Frame1_1", "QGroupBox", "Form1", {0, 128, 273, 113}, u"Description"_qs);
  row("Label1_1", "QLabel", "Frame1_1", {16, 16, 137, 17}, u"Nom général:"_qs);
  row("Text5", "QLineEdit", "Frame1_1", {96, 16, 169, 19}, {});
  row("Label1_0", "QLabel", "Frame1_1", {16, 40, 137, 17}, u"Commentaire:"_qs);
  row("Text4", "QLineEdit", "Frame1_1", {96, 40, 169, 19}, {});
  row("Option1", "QRadioButton", "Frame1_1", {16, 64, 81, 17}, u"Nom général"_qs, 1);
  row("Option2", "QRadioButton", "Frame1_1", {144, 64, 89, 17}, u"Nom par sprite"_qs, 0);
  row("Label2", "QLabel", "Frame1_1", {16, 88, 177, 17}, u"Nom par sprite:"_qs);
  row("Combo1", "ky::NameList", "Frame1_1", {96, 88, 169, 21}, u"(vide)"_qs);
  row("Frame2", "QGroupBox", "Form1", {0, 240, 273, 33}, u"Format"_qs);
  row("Option3", "QRadioButton", "Frame2", {16, 16, 113, 13}, u"Graphlib"_qs, 1);
  row("Option5", "QRadioButton", "Frame2", {144, 16, 81, 13}, u"Genlib"_qs, 0);
  row("Check1", "QCheckBox", "Frame2", {208, 16, 57, 13}, u"Taille"_qs, 0);
  row("Frame5", "QGroupBox", "Form1", {0, 272, 273, 41}, u"Options"_qs);
  row("Command3", "QPushButton", "Frame5", {8, 16, 81, 17}, u"Aide"_qs);
  row("Command4", "QPushButton", "Frame5", {96, 16, 81, 17}, u"Quitter"_qs);
  row("Command5", "QPushButton", "Frame5", {184, 16, 81, 17}, u"Copier"_qs);
  row("Frame4", "QGroupBox", "Form1", {280, 8, 305, 305}, u"Sprite"_qs);
  row("text2", "ky::OutputBox", "Frame4", {8, 16, 289, 281}, u"Ky 32x32"_qs);
}

void MainWindowTest::startControls() {
  QFETCH(QString, kind);
  QFETCH(QString, container);
  QFETCH(QRect, place);
  QFETCH(QString, caption);
  QFETCH(int, checked);

  ky::Form1 form;
  const auto* widget = form.findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(widget);
  QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
  QCOMPARE(widget->parentWidget()->objectName(), container);
  QCOMPARE(widget->geometry(), place);
  QCOMPARE(captionOf(widget), caption);
  QVERIFY(widget->isEnabled());
  QVERIFY(widget->isVisibleTo(&form));
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && checked >= 0) {
    QCOMPARE(button->isChecked(), checked == 1);
  }
}

void MainWindowTest::startWindow() {
  ky::Form1 form;
  QCOMPARE(form.windowTitle(), u"Ky 16x16-32x32"_qs);
  QCOMPARE(form.size(), QSize(585, 313));
  QCOMPARE(form.minimumSize(), form.maximumSize());
  QCOMPARE(form.pos(), QPoint(105, 160));
  const Qt::WindowFlags flags = form.windowFlags();
  QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  QCOMPARE(form.palette().color(QPalette::Window), QColor(192, 192, 192));
  QCOMPARE(form.Command2->palette().color(QPalette::Button), QColor(128, 128, 128));
  QCOMPARE(form.Text3->palette().color(QPalette::Base), QColor(192, 192, 192));

  // The fixed arrays: Frame1 has no element 0.
  QCOMPARE(form.Frame1[0], nullptr);
  QCOMPARE(form.Frame1[1]->title(), u"Description"_qs);
  QCOMPARE(form.Label1[0]->text(), u"Commentaire:"_qs);
  QCOMPARE(form.Label1[1]->text(), u"Nom général:"_qs);

  QCOMPARE(form.HScroll1->minimum(), 0);
  QCOMPARE(form.HScroll1->maximum(), 0);
  QCOMPARE(form.HScroll1->singleStep(), 1);
  QCOMPARE(form.HScroll1->pageStep(), 1);
  QCOMPARE(form.ProgressBar1->minimum(), 0);
  QCOMPARE(form.ProgressBar1->maximum(), 100);
  QCOMPARE(form.Combo1->count(), 0);
  QVERIFY(form.Combo1->isEditable());
  QVERIFY(form.sheetPicture().isNull());
  QCOMPARE(form.text2->lineWrapMode(), QPlainTextEdit::NoWrap);
  QCOMPARE(form.spriteSize(), ky::SpriteSize::Large);

  QCOMPARE(form.focusWidget(), form.Command3);
  QCOMPARE(form.Command3->cursor().shape(), Qt::WhatsThisCursor);

  const QImage blue = iconImage(QIcon(u":/icons/mode32.png"_qs));
  QVERIFY(!blue.isNull());
  QCOMPARE(iconImage(form.windowIcon()), blue);
}

// What shows at a point of a frame: the upper of two stacked controls.
void MainWindowTest::stackedControls_data() {
  QTest::addColumn<QString>("frame");
  QTest::addColumn<QPoint>("point");
  QTest::addColumn<QString>("shown");
  QTest::newRow("left arrow") << u"Frame3"_qs << QPoint(110, 24) << u"HScroll1"_qs;
  QTest::newRow("preview") << u"Frame3"_qs << QPoint(136, 24) << u"Picture1"_qs;
  QTest::newRow("right arrow") << u"Frame3"_qs << QPoint(161, 24) << u"HScroll1"_qs;
  QTest::newRow("Genlib") << u"Frame2"_qs << QPoint(150, 20) << u"Option5"_qs;
  QTest::newRow("Genlib's end") << u"Frame2"_qs << QPoint(215, 20) << u"Check1"_qs;
}

void MainWindowTest::stackedControls() {
  QFETCH(QString, frame);
  QFETCH(QPoint, point);
  QFETCH(QString, shown);
  ky::Form1 form;
  const auto* container = form.findChild<QWidget*>(frame);
  QVERIFY(container);
  const QWidget* hit = container->childAt(point);
  QVERIFY(hit);
  QCOMPARE(hit->objectName(), shown);
}

// Each frame's etched border runs through its caption, and every control placed in the frame lies
// within the border and clear of the caption: what the frame draws, read back from its pixels.
void MainWindowTest::framesHoldTheirControls_data() {
  QTest::addColumn<bool>("small");
  for (const char* frame : {"Frame3", "Frame1_1", "Frame2", "Frame5", "Frame4"}) {
    QTest::addRow("%s", frame) << false;
    QTest::addRow("%s 16x16", frame) << true;
  }
}

void MainWindowTest::framesHoldTheirControls() {
  QFETCH(bool, small);
  ky::Form1 form;
  if (small) form.Option6->click();
  showActive(form);
  const QString name = QString::fromLatin1(QTest::currentDataTag()).section(u' ', 0, 0);
  auto* frame = form.findChild<QGroupBox*>(name);
  QVERIFY(frame);
  const ky::FrameParts parts = ky::frameParts(*frame);
  QVERIFY(frame->rect().contains(parts.border));
  QVERIFY(frame->rect().contains(parts.caption));
  QVERIFY2(parts.caption.top() < parts.border.top() && parts.border.top() < parts.caption.bottom(),
           qPrintable(QStringLiteral("caption %1..%2, border at %3")
                          .arg(parts.caption.top())
                          .arg(parts.caption.bottom())
                          .arg(parts.border.top())));
  const QList<QWidget*> controls = frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  QVERIFY(!controls.isEmpty());
  for (const QWidget* control : controls) {
    QVERIFY2(parts.inside().contains(control->geometry()), qPrintable(control->objectName()));
    QVERIFY2(!parts.caption.intersects(control->geometry()), qPrintable(control->objectName()));
  }

  const QImage drawn = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb line = frame->palette().color(QPalette::Dark).rgb();
  const QRgb light = frame->palette().color(QPalette::Light).rgb();
  const QRect border = parts.border;
  QCOMPARE(drawn.pixel(border.left(), border.top() + 4), line);
  QCOMPARE(drawn.pixel(border.left() + 1, border.top() + 4), light);
  QCOMPARE(drawn.pixel(border.left() + 2, border.top()), line);
  QCOMPARE(drawn.pixel(border.right() - 4, border.top()), line);
  QCOMPARE(drawn.pixel(border.right(), border.center().y()), light);
  QCOMPARE(drawn.pixel(border.center().x(), border.bottom()), light);
  // The line leaves a gap for the caption.
  QVERIFY(drawn.pixel(parts.caption.left() - 1, border.top()) != line);
  QVERIFY(drawn.pixel(parts.caption.right() + 1, border.top()) != line);
}

void MainWindowTest::fonts() {
  ky::Form1 form;
  const std::vector<const QWidget*> bold = {
      form.Frame3,   form.Frame1[1], form.Frame2,   form.Frame5,   form.Frame4,
      form.Command1, form.Command2,  form.Command3, form.Command4, form.Command5};
  const std::vector<const QWidget*> regular = {form.Option4, form.Option1,   form.Option3,
                                               form.Check1,  form.Label1[0], form.Label2,
                                               form.Text5,   form.Combo1,    form.Text3};
  for (const QWidget* widget : bold) {
    const QFontInfo info(widget->font());
    QVERIFY2(info.bold(), qPrintable(widget->objectName()));
    QVERIFY2(!info.fixedPitch(), qPrintable(widget->objectName()));
    QCOMPARE(info.pointSizeF(), 8.25);
  }
  for (const QWidget* widget : regular) {
    const QFontInfo info(widget->font());
    QVERIFY2(!info.bold(), qPrintable(widget->objectName()));
    QVERIFY2(!info.fixedPitch(), qPrintable(widget->objectName()));
  }
  const QFontInfo output(form.text2->font());
  QVERIFY2(output.fixedPitch(), qPrintable(output.family()));
  QVERIFY(!output.bold());
  QCOMPARE(output.pointSizeF(), 9.75);
}

void MainWindowTest::optionGroups() {
  ky::Form1 form;
  const std::vector<std::pair<QRadioButton*, QRadioButton*>> pairs = {
      {form.Option4, form.Option6}, {form.Option1, form.Option2}, {form.Option3, form.Option5}};
  for (const auto& [first, second] : pairs) {
    QVERIFY(first->group() && first->group() == second->group());
    QVERIFY(first->group()->exclusive());
    QTest::mouseClick(second, Qt::LeftButton);
    QVERIFY(second->isChecked());
    QVERIFY(!first->isChecked());
    QTest::mouseClick(first, Qt::LeftButton);
    QVERIFY(first->isChecked());
    QVERIFY(!second->isChecked());
  }
}

void MainWindowTest::textBoxesHaveNoLengthLimit() {
  ky::Form1 form;
  const QString longText(100'000, u'x');
  for (QLineEdit* box : {form.Text1, form.Text3, form.Text4, form.Text5}) {
    box->setText(longText);
    QCOMPARE(box->text().size(), longText.size());
  }
}

void MainWindowTest::modeSwitch_data() {
  QTest::addColumn<bool>("small");
  QTest::addColumn<QString>("format");
  QTest::addColumn<QString>("otherFormat");
  QTest::addColumn<bool>("sizeBoxShown");
  QTest::addColumn<QString>("output");
  QTest::addColumn<QString>("icon");
  QTest::addColumn<QRect>("viewport");
  QTest::newRow("to 16x16") << true << u"Non masqué"_qs << u"Masqué"_qs << false << u"Ky 16x16"_qs
                            << u":/icons/mode16.png"_qs << QRect(8, 8, 16, 16);
  QTest::newRow("back to 32x32") << false << u"Graphlib"_qs << u"Genlib"_qs << true
                                 << u"Ky 32x32"_qs << u":/icons/mode32.png"_qs
                                 << QRect(0, 0, 32, 32);
}

void MainWindowTest::modeSwitch() {
  QFETCH(bool, small);
  QFETCH(QString, format);
  QFETCH(QString, otherFormat);
  QFETCH(bool, sizeBoxShown);
  QFETCH(QString, output);
  QFETCH(QString, icon);
  QFETCH(QRect, viewport);

  ky::Form1 form;
  if (!small) QTest::mouseClick(form.Option6, Qt::LeftButton);
  openLike(form, small ? 32 : 16, 3);
  form.HScroll1->setValue(2);
  form.Option5->setChecked(true);
  form.Option2->setChecked(true);
  form.Check1->setChecked(true);
  form.ProgressBar1->setValue(40);
  for (QLineEdit* box : {form.Text1, form.Text3, form.Text4, form.Text5}) box->setText(u"x"_qs);
  const int sheetTop = form.Picture1->y();

  QTest::mouseClick(small ? form.Option6 : form.Option4, Qt::LeftButton);

  QCOMPARE(form.spriteSize(), small ? ky::SpriteSize::Small : ky::SpriteSize::Large);
  QCOMPARE(form.Option3->text(), format);
  QCOMPARE(form.Option5->text(), otherFormat);
  QCOMPARE(!form.Check1->isHidden(), sizeBoxShown);
  QCOMPARE(form.text2->outputText(), output);
  QVERIFY(form.sheetPicture().isNull());
  QCOMPARE(iconImage(form.windowIcon()), iconImage(QIcon(icon)));
  QCOMPARE(form.Combo1->count(), 0);
  QCOMPARE(form.Combo1->currentText(), u"(vide)"_qs);
  for (QLineEdit* box : {form.Text1, form.Text3, form.Text4, form.Text5}) {
    QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
  }
  QCOMPARE(form.Picture2->geometry(), viewport);

  // Left alone.
  QVERIFY(form.Option5->isChecked());
  QVERIFY(form.Option2->isChecked());
  QVERIFY(form.Check1->isChecked());
  QCOMPARE(form.HScroll1->minimum(), 1);
  QCOMPARE(form.HScroll1->maximum(), 3);
  QCOMPARE(form.HScroll1->value(), 2);
  QCOMPARE(form.Picture1->y(), sheetTop);
  QCOMPARE(form.ProgressBar1->value(), 40);
}

void MainWindowTest::reselectingTheModeKeepsTheFields() {
  ky::Form1 form;
  openLike(form, 32, 2);
  form.Text5->setText(u"ship"_qs);
  QTest::mouseClick(form.Option4, Qt::LeftButton);
  QCOMPARE(form.Text5->text(), u"ship"_qs);
  QCOMPARE(form.Combo1->count(), 2);
  QVERIFY(!form.sheetPicture().isNull());
}

void MainWindowTest::navigation_data() {
  QTest::addColumn<int>("edge");
  QTest::addColumn<QString>("action");
  QTest::addColumn<int>("sprite");

  for (const int edge : {32, 16}) {
    QTest::addRow("%d right arrow twice", edge) << edge << u"arrows"_qs << 3;
    QTest::addRow("%d thumb dragged", edge) << edge << u"drag"_qs << 2;
    QTest::addRow("%d list entry chosen", edge) << edge << u"list"_qs << 2;
  }
}

void MainWindowTest::navigation() {
  QFETCH(int, edge);
  QFETCH(QString, action);
  QFETCH(int, sprite);

  ky::Form1 form;
  if (edge == 16) QTest::mouseClick(form.Option6, Qt::LeftButton);
  openLike(form, edge, 3);
  QCOMPARE(form.Picture1->size(), QSize(edge, 3 * edge));
  QCOMPARE(form.Picture1->y(), 0);
  QCOMPARE(form.Combo1->currentText(), u"sprite1"_qs);

  if (action == u"arrows") {
    form.HScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    form.HScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  } else if (action == u"drag") {
    // Without tracking only the drag notification reports the thumb until it is let go.
    form.HScroll1->setTracking(false);
    form.HScroll1->setSliderDown(true);
    form.HScroll1->setSliderPosition(sprite);
    QCOMPARE(form.Picture1->y(), -(sprite - 1) * edge);
    form.HScroll1->setSliderDown(false);
  } else {
    // The user steps down the list from the keyboard, which the list reports as a choice.
    QTest::keyClick(form.Combo1, Qt::Key_Down);
  }

  QCOMPARE(form.HScroll1->value(), sprite);
  QCOMPARE(form.Picture1->y(), -(sprite - 1) * edge);
  QCOMPARE(form.Combo1->currentIndex(), sprite - 1);
  QCOMPARE(form.Combo1->currentText(), QStringLiteral("sprite%1").arg(sprite));
  QCOMPARE(form.Combo1->count(), 3);
}

// After a mode switch the bar keeps its range while the list is empty; before any sheet the list
// may name entries the bar's range 0..0 lacks. Neither side may move the other out of step.
void MainWindowTest::listOutsideTheBarIsIgnored() {
  ky::Form1 form;
  openLike(form, 32, 3);
  QTest::mouseClick(form.Option6, Qt::LeftButton);
  form.HScroll1->setValue(3);
  QCOMPARE(form.Picture1->y(), -32);
  QCOMPARE(form.Combo1->count(), 0);
  QCOMPARE(form.Combo1->currentText(), u"(vide)"_qs);

  ky::Form1 fresh;
  fresh.Combo1->addItem(u"a"_qs);
  fresh.Combo1->addItem(u"b"_qs);
  fresh.Combo1->selectEntry(0);
  // The user steps to "b", which names sprite 2 on a bar of range 0..0.
  QTest::keyClick(fresh.Combo1, Qt::Key_Down);
  QCOMPARE(fresh.HScroll1->value(), 0);
  QCOMPARE(fresh.Combo1->currentIndex(), 1);
}

void MainWindowTest::renameByEnter_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("typed");
  QTest::newRow("Return") << int(Qt::Key_Return) << u"ship"_qs;
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << u"ship"_qs;
  // Qt's own Enter would jump to the entry of that name.
  QTest::newRow("another sprite's name") << int(Qt::Key_Return) << u"sprite3"_qs;
  QTest::newRow("a prefix of a name") << int(Qt::Key_Return) << u"sp"_qs;
}

void MainWindowTest::renameByEnter() {
  QFETCH(int, key);
  QFETCH(QString, typed);

  ky::Form1 form;
  openLike(form, 32, 3);
  form.HScroll1->setValue(2);
  // Typed with the focus in the list, as a user would: completion only acts then.
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  form.Combo1->setFocus();
  QLineEdit* edit = form.Combo1->lineEdit();
  edit->clear();
  QTest::keyClicks(edit, typed);
  QTest::keyClick(edit, Qt::Key(key));

  QCOMPARE(form.Combo1->count(), 3);
  QCOMPARE(form.Combo1->itemText(0), u"sprite1"_qs);
  QCOMPARE(form.Combo1->itemText(1), typed);
  QCOMPARE(form.Combo1->itemText(2), u"sprite3"_qs);
  QCOMPARE(form.HScroll1->value(), 2);
  QCOMPARE(edit->text(), typed);
  QCOMPARE(edit->selectedText(), typed);
}

void MainWindowTest::renameWithoutSheetIsIgnored() {
  ky::Form1 form;
  QTest::keyClicks(form.Combo1->lineEdit(), u"x"_qs);
  QTest::keyClick(form.Combo1->lineEdit(), Qt::Key_Return);
  QCOMPARE(form.Combo1->count(), 0);

  openLike(form, 32, 2);
  form.HScroll1->setValue(2);
  QTest::mouseClick(form.Option6, Qt::LeftButton);
  QTest::keyClicks(form.Combo1->lineEdit(), u"y"_qs);
  QTest::keyClick(form.Combo1->lineEdit(), Qt::Key_Return);
  QCOMPARE(form.Combo1->count(), 0);
}

void MainWindowTest::copier_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("CR LF lines") << u"a:\r\n\tdc.w\t%1001\r\n"_qs;
  QTest::newRow("blank lines") << u"\r\n\r\nx\r\n\r\n"_qs;
  QTest::newRow("no final break") << u"j'utilise pour moi-même..."_qs;
  QTest::newRow("lone CR and LF") << u"a\rb\nc"_qs;
  QTest::newRow("empty") << QString();
}

void MainWindowTest::copier() {
  QFETCH(QString, text);
  ky::Form1 form;
  form.text2->setOutputText(text);
  QTest::mouseClick(form.Command5, Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), text);
  QVERIFY(!form.text2->isUserEdited());
}

void MainWindowTest::copierAfterUserEdit() {
  ky::Form1 form;
  form.text2->setOutputText(u"one\r\ntwo"_qs);
  form.text2->moveCursor(QTextCursor::End);
  QTest::keyClicks(form.text2, u"!"_qs);
  QTest::keyClick(form.text2, Qt::Key_Return);
  QTest::keyClicks(form.text2, u"three"_qs);
  QTest::mouseClick(form.Command5, Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), u"one\r\ntwo!\r\nthree"_qs);

  // Text put in by the window afterwards is exact again.
  form.text2->setOutputText(u"a\r\n"_qs);
  QTest::mouseClick(form.Command5, Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), u"a\r\n"_qs);
}

// A text long enough to go in piece by piece ends up as setPlainText would leave it in one go:
// the same document, the cursor and the view at the top, no history, nothing modified; Copier
// hands it out unchanged and the box is still editable.
void MainWindowTest::longTextGoesInAsOneDocument() {
  QString text;
  for (int i = 0; i < 60000; ++i) {
    text += u"\tdc.w\t%1010101010101010\r\n"_qs;
    if (i % 9999 == 0) text += u"lone LF\nlone CR\r"_qs;
  }
  ky::Form1 form;
  showActive(form);
  form.text2->setOutputText(text);
  QPlainTextEdit bare;
  bare.setPlainText(text);
  const QTextDocument* document = form.text2->document();
  QCOMPARE(document->toPlainText(), bare.document()->toPlainText());
  QCOMPARE(document->blockCount(), bare.document()->blockCount());
  QCOMPARE(form.text2->textCursor().position(), 0);
  QCOMPARE(form.text2->verticalScrollBar()->value(), 0);
  QVERIFY(!document->isUndoAvailable());
  QVERIFY(!document->isModified());
  QVERIFY(document->isUndoRedoEnabled());
  QVERIFY(!form.text2->isUserEdited());
  form.Command5->click();
  QCOMPARE(QGuiApplication::clipboard()->text(), text);

  form.text2->setFocus();
  QTest::keyClicks(form.text2, u"x"_qs);
  QVERIFY(form.text2->isUserEdited());
  QVERIFY(document->isUndoAvailable());
  QVERIFY(form.text2->outputText().startsWith(u"x\tdc.w"_qs));
}

void MainWindowTest::tabOrder() {
  ky::Form1 form;
  const QStringList expected = {u"Command3"_qs, u"Command4"_qs, u"Command5"_qs, u"text2"_qs,
                                u"Option5"_qs,  u"Option3"_qs,  u"Text4"_qs,    u"Text5"_qs,
                                u"Combo1"_qs,   u"Option1"_qs,  u"Option2"_qs,  u"Option6"_qs,
                                u"Command1"_qs, u"Command2"_qs, u"Text3"_qs,    u"Text1"_qs,
                                u"Option4"_qs,  u"HScroll1"_qs, u"Check1"_qs};
  QStringList chain;
  QWidget* widget = form.Command3;
  do {
    if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty() &&
        widget->focusProxy() == nullptr) {
      chain << widget->objectName();
    }
    widget = widget->nextInFocusChain();
  } while (widget != form.Command3);
  QCOMPARE(chain, expected);
  const std::vector<const QWidget*> unfocused = {form.Frame3,   form.Label2,   form.Picture,
                                                 form.Picture2, form.Picture1, form.ProgressBar1};
  for (const QWidget* still : unfocused) {
    QCOMPARE(still->focusPolicy(), Qt::NoFocus);
  }
}

// Tab from "Aide" round the window and back, and Shift+Tab the same way backwards: each option
// group is one stop at its selected button, wherever that button stands in the fixed order.
void MainWindowTest::tabChain_data() {
  QTest::addColumn<bool>("small");
  QTest::addColumn<bool>("opened");
  QTest::addColumn<bool>("others");  // Genlib/masked and "Nom par sprite" selected
  QTest::addColumn<QStringList>("stops");

  const QStringList large = {u"Command4"_qs, u"Command5"_qs, u"text2"_qs,  u"Option3"_qs,
                             u"Text4"_qs,    u"Text5"_qs,    u"Combo1"_qs, u"Option1"_qs,
                             u"Command1"_qs, u"Command2"_qs, u"Text3"_qs,  u"Text1"_qs,
                             u"Option4"_qs,  u"HScroll1"_qs, u"Check1"_qs, u"Command3"_qs};
  const QStringList small = {u"Command4"_qs, u"Command5"_qs, u"text2"_qs,    u"Option3"_qs,
                             u"Text4"_qs,    u"Text5"_qs,    u"Combo1"_qs,   u"Option1"_qs,
                             u"Option6"_qs,  u"Command1"_qs, u"Command2"_qs, u"Text3"_qs,
                             u"Text1"_qs,    u"HScroll1"_qs, u"Command3"_qs};
  QStringList others = large;
  others.replace(others.indexOf(u"Option3"_qs), u"Option5"_qs);
  others.replace(others.indexOf(u"Option1"_qs), u"Option2"_qs);
  QTest::newRow("32x32") << false << false << false << large;
  QTest::newRow("32x32, sheet open") << false << true << false << large;
  QTest::newRow("32x32, Genlib, per sprite") << false << true << true << others;
  QTest::newRow("16x16") << true << false << false << small;
  QTest::newRow("16x16, sheet open") << true << true << false << small;
}

void MainWindowTest::tabChain() {
  QFETCH(bool, small);
  QFETCH(bool, opened);
  QFETCH(bool, others);
  QFETCH(QStringList, stops);

  ky::Form1 form;
  if (small) form.Option6->click();
  if (opened) openLike(form, small ? 16 : 32, 3);
  if (others) {
    form.Option5->click();
    form.Option2->click();
  }
  showActive(form);
  form.Command3->setFocus();
  QCOMPARE(focused(), u"Command3"_qs);

  QCOMPARE(walkTabs(true), stops);
  QStringList backwards = stops;
  std::reverse(backwards.begin(), backwards.end());
  backwards.removeFirst();
  backwards << u"Command3"_qs;
  QCOMPARE(walkTabs(false), backwards);
}

// The issue's measurement: Copier, four Tabs, Copier. The box itself stays editable.
void MainWindowTest::tabLeavesTheOutputAlone() {
  ky::Form1 form;
  showActive(form);
  const QString text = u"a:\r\n\tdc.w\t%1001\r\n"_qs;
  form.text2->setOutputText(text);
  form.text2->setFocus();
  form.Command5->click();
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focused(), u"text2"_qs);
  }
  QTest::keyClick(form.text2, Qt::Key_Tab);
  QCOMPARE(focused(), u"Option3"_qs);
  form.Command5->click();
  QCOMPARE(QGuiApplication::clipboard()->text(), text);
  QVERIFY(!form.text2->isUserEdited());

  form.text2->setFocus();
  form.text2->moveCursor(QTextCursor::End);
  QTest::keyClicks(form.text2, u"x"_qs);
  QCOMPARE(form.text2->outputText(), text + u"x"_qs);
}

void MainWindowTest::arrowsInGroups_data() {
  QTest::addColumn<QString>("from");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("to");
  QTest::addColumn<QString>("output");  // the mode's text when the size changes, else unchanged

  const QString unchanged = u"Ky 32x32"_qs;
  QTest::newRow("size, Right") << u"Option4"_qs << int(Qt::Key_Right) << u"Option6"_qs
                               << u"Ky 16x16"_qs;
  QTest::newRow("size, Down") << u"Option4"_qs << int(Qt::Key_Down) << u"Option6"_qs
                              << u"Ky 16x16"_qs;
  QTest::newRow("size, Left wraps")
      << u"Option4"_qs << int(Qt::Key_Left) << u"Option6"_qs << u"Ky 16x16"_qs;
  QTest::newRow("size, Up wraps") << u"Option4"_qs << int(Qt::Key_Up) << u"Option6"_qs
                                  << u"Ky 16x16"_qs;
  QTest::newRow("naming, Right") << u"Option1"_qs << int(Qt::Key_Right) << u"Option2"_qs
                                 << unchanged;
  QTest::newRow("naming, Down") << u"Option1"_qs << int(Qt::Key_Down) << u"Option2"_qs << unchanged;
  QTest::newRow("format, Right") << u"Option3"_qs << int(Qt::Key_Right) << u"Option5"_qs
                                 << unchanged;
  QTest::newRow("format, Up wraps")
      << u"Option3"_qs << int(Qt::Key_Up) << u"Option5"_qs << unchanged;
}

void MainWindowTest::arrowsInGroups() {
  QFETCH(QString, from);
  QFETCH(int, key);
  QFETCH(QString, to);
  QFETCH(QString, output);

  ky::Form1 form;
  showActive(form);
  auto* start = form.findChild<QRadioButton*>(from);
  auto* target = form.findChild<QRadioButton*>(to);
  QVERIFY(start && target);
  QSignalSpy clicked(target, &QAbstractButton::clicked);
  start->setFocus();
  QTest::keyClick(start, Qt::Key(key));
  QVERIFY(target->isChecked());
  QVERIFY(!start->isChecked());
  QCOMPARE(focused(), to);
  QCOMPARE(clicked.count(), 1);
  QCOMPARE(form.text2->outputText(), output);
  QCOMPARE(form.spriteSize(), to == u"Option6" ? ky::SpriteSize::Small : ky::SpriteSize::Large);
  QCOMPARE(form.secondLayout(), to == u"Option5");
  QCOMPARE(form.naming(), to == u"Option2" ? ky::NamingMode::PerSprite : ky::NamingMode::General);

  // And back, running the change again.
  QTest::keyClick(target, Qt::Key(key));
  QVERIFY(start->isChecked());
  QCOMPARE(focused(), from);
  QCOMPARE(form.text2->outputText(), u"Ky 32x32"_qs);
}

void MainWindowTest::returnPressesButtons_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("key");
  for (const char* name : {"Command1", "Command2", "Command3", "Command4", "Command5"}) {
    QTest::addRow("%s, Return", name) << QString::fromLatin1(name) << int(Qt::Key_Return);
    QTest::addRow("%s, Enter", name) << QString::fromLatin1(name) << int(Qt::Key_Enter);
  }
}

void MainWindowTest::returnPressesButtons() {
  QFETCH(QString, button);
  QFETCH(int, key);
  ky::Form1 form;
  bool chooserAsked = false;
  form.setFileChooser([&chooserAsked](QWidget*) {
    chooserAsked = true;
    return QString();
  });
  auto* push = form.findChild<QPushButton*>(button);
  QVERIFY(push);
  QSignalSpy clicked(push, &QAbstractButton::clicked);
  QTest::keyClick(push, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
  QCOMPARE(clicked.count(), 1);
  QCOMPARE(chooserAsked, button == u"Command1");
}

// The standard keys for open, quit and help, from inside the text boxes too.
void MainWindowTest::shortcuts_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<QKeySequence>("keys");
  QTest::addColumn<QString>("button");
  for (const char* focus : {"text2", "Text5", "Command5"}) {
    QTest::addRow("%s Ctrl+O", focus)
        << QString::fromLatin1(focus) << QKeySequence(u"Ctrl+O"_qs) << u"Command1"_qs;
    QTest::addRow("%s Ctrl+Q", focus)
        << QString::fromLatin1(focus) << QKeySequence(u"Ctrl+Q"_qs) << u"Command4"_qs;
    QTest::addRow("%s F1", focus) << QString::fromLatin1(focus) << QKeySequence(u"F1"_qs)
                                  << u"Command3"_qs;
  }
}

void MainWindowTest::shortcuts() {
  QFETCH(QString, focus);
  QFETCH(QKeySequence, keys);
  QFETCH(QString, button);
  ky::Form1 form;
  form.setFileChooser([](QWidget*) { return QString(); });
  showActive(form);
  const QString before = form.Command1->text() + form.Command3->text() + form.Command4->text();
  auto* target = form.findChild<QWidget*>(focus);
  target->setFocus();
  auto* push = form.findChild<QPushButton*>(button);
  QSignalSpy clicked(push, &QAbstractButton::clicked);
  QTest::keySequence(target, keys);
  QTRY_COMPARE(clicked.count(), 1);
  QCOMPARE(form.Command1->text() + form.Command3->text() + form.Command4->text(), before);
}

// Ctrl+A and Ctrl+C in the output box select and copy its text, and press no button.
void MainWindowTest::textBoxKeysStayTheirs() {
  ky::Form1 form;
  showActive(form);
  form.text2->setOutputText(u"one\r\ntwo"_qs);
  QGuiApplication::clipboard()->clear();
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (QPushButton* push :
       {form.Command1, form.Command2, form.Command3, form.Command4, form.Command5})
    spies.push_back(std::make_unique<QSignalSpy>(push, &QAbstractButton::clicked));
  form.text2->setFocus();
  QTest::keySequence(form.text2, QKeySequence::SelectAll);
  QTest::keySequence(form.text2, QKeySequence::Copy);
  QTest::qWait(150);
  QCOMPARE(QGuiApplication::clipboard()->text(), u"one\ntwo"_qs);
  for (const auto& spy : spies) QCOMPARE(spy->count(), 0);
  QVERIFY(form.isVisible());
}

void MainWindowTest::accessibleNames_data() {
  QTest::addColumn<bool>("small");
  QTest::addColumn<QString>("name");

  const auto row = [](const char* control, const QString& name, bool small = false) {
    QTest::addRow("%s%s", control, small ? " 16x16" : "") << small << name;
  };
  row("Frame3", u"Fichier"_qs);
  row("Command1", u"Ouvrir"_qs);
  row("HScroll1", u"Sprite montré"_qs);
  row("Picture", u"Aperçu"_qs);
  row("Picture2", u"Fenêtre de l'aperçu"_qs);
  row("Picture1", u"Planche de sprites"_qs);
  row("Command2", u"Créer"_qs);
  row("Text3", u"Nombre de sprites"_qs);
  row("Text1", u"Nom du fichier"_qs);
  row("Option4", u"Sprite 32x32"_qs);
  row("Option6", u"Sprite 16x16"_qs);
  row("Frame1_1", u"Description"_qs);
  row("Label1_1", u"Nom général:"_qs);
  row("Text5", u"Nom général"_qs);
  row("Label1_0", u"Commentaire:"_qs);
  row("Text4", u"Commentaire"_qs);
  row("Option1", u"Nommer par le nom général"_qs);
  row("Option2", u"Nommer sprite par sprite"_qs);
  row("Label2", u"Nom par sprite:"_qs);
  row("Combo1", u"Nom par sprite"_qs);
  row("Frame2", u"Format"_qs);
  row("Option3", u"Graphlib"_qs);
  row("Option5", u"Genlib"_qs);
  row("Option3", u"Non masqué"_qs, true);
  row("Option5", u"Masqué"_qs, true);
  row("Check1", u"Taille"_qs);
  row("Frame5", u"Options"_qs);
  row("Command3", u"Aide"_qs);
  row("Command4", u"Quitter"_qs);
  row("Command5", u"Copier"_qs);
  row("Frame4", u"Sprite"_qs);
  row("text2", u"Texte produit"_qs);
  row("ProgressBar1", u"Progression"_qs);
}

void MainWindowTest::accessibleNames() {
  QFETCH(bool, small);
  QFETCH(QString, name);
  ky::Form1 form;
  if (small) form.Option6->click();
  const QString control = QString::fromLatin1(QTest::currentDataTag()).section(u' ', 0, 0);
  QWidget* widget = form.findChild<QWidget*>(control);
  QVERIFY(widget);
  if (widget == form.Combo1) {
    // Its label comes by the buddy relation as well; its edit field carries the name too.
    const auto labels =
        QAccessible::queryAccessibleInterface(widget)->relations(QAccessible::Label);
    QVERIFY(std::any_of(labels.begin(), labels.end(), [&form](const auto& label) {
      return label.first->object() == form.Label2;
    }));
    QCOMPARE(
        QAccessible::queryAccessibleInterface(form.Combo1->lineEdit())->text(QAccessible::Name),
        name);
  }
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  QVERIFY(accessible);
  QCOMPARE(accessible->text(QAccessible::Name), name);
  // Frames and labels speak their captions; every other control says what it does or shows.
  const bool described = !control.startsWith(u"Frame") && !control.startsWith(u"Label") &&
                         control != u"Picture1" && control != u"Picture2";
  QCOMPARE(!accessible->text(QAccessible::Description).isEmpty(), described);
}

// A screen reader tells the controls apart by name alone, in both modes; the window is a frame,
// and the announcer a notification outside the tab chain.
void MainWindowTest::accessibleRoles() {
  ky::Form1 form;
  for (const bool small : {false, true}) {
    if (small) form.Option6->click();
    QStringList names;
    for (QWidget* widget : form.findChildren<QWidget*>()) {
      // Qt's own parts (qt_scrollarea_viewport, …) and the announcer are not controls.
      const QString control = widget->objectName();
      if (control.isEmpty() || control.startsWith(u"qt_") || control == u"Announcer") continue;
      names << QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }
    const QSet<QString> distinct(names.begin(), names.end());
    QVERIFY2(distinct.size() == names.size(), qPrintable(names.join(u", ")));
  }
  QCOMPARE(QAccessible::queryAccessibleInterface(&form)->role(), QAccessible::Window);
  auto* announcer = form.findChild<QWidget*>(u"Announcer"_qs);
  QVERIFY(announcer);
  QCOMPARE(QAccessible::queryAccessibleInterface(announcer)->role(), QAccessible::Notification);
  QCOMPARE(announcer->focusPolicy(), Qt::NoFocus);
  QCOMPARE(QAccessible::queryAccessibleInterface(form.Combo1)->role(), QAccessible::ComboBox);
}

// A dark desktop palette changes no pixel of the window, the sheet open and the text shown.
void MainWindowTest::darkPaletteLooksTheSame() {
  const auto render = [] {
    ky::Form1 form;
    openLike(form, 32, 2);
    form.Text5->setText(u"ship"_qs);
    form.text2->setOutputText(u"a:\r\n\tdc.w\t%1001\r\n"_qs);
    showActive(form);
    form.Command3->setFocus();
    return form.grab().toImage();
  };
  const QPalette desktop = QApplication::palette();
  const QImage usual = render();

  QPalette dark(QColor(53, 53, 53));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::Base, QColor(25, 25, 25));
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  QApplication::setPalette(dark);
  const QImage darkened = render();
  QApplication::setPalette(desktop);

  QCOMPARE(darkened.size(), usual.size());
  QVERIFY(darkened == usual);
}

void MainWindowTest::windowPlace_data() {
  QTest::addColumn<QRect>("available");
  QTest::addColumn<QPoint>("place");
  const QPoint fixed(105, 160);
  QTest::newRow("fits") << QRect(0, 0, 1280, 1024) << fixed;
  QTest::newRow("just fits") << QRect(0, 0, 690, 473) << fixed;
  QTest::newRow("scale 2 on 1280x1024") << QRect(0, 0, 640, 512) << QPoint(55, 160);
  QTest::newRow("too short") << QRect(0, 0, 800, 400) << QPoint(105, 87);
  QTest::newRow("panel at the left and top") << QRect(200, 200, 1080, 824) << QPoint(200, 200);
  QTest::newRow("second screen") << QRect(1280, 0, 1024, 768) << QPoint(1280, 160);
  QTest::newRow("smaller than the window") << QRect(0, 0, 400, 300) << QPoint(0, 0);
}

void MainWindowTest::windowPlace() {
  QFETCH(QRect, available);
  QFETCH(QPoint, place);
  QCOMPARE(ky::windowPlace(QPoint(105, 160), QSize(585, 313), available), place);
}

// Run here, and again below in a process at scale factor 2 on a 1280x1024 screen.
void MainWindowTest::windowInsideScreen() {
  ky::Form1 form;
  showActive(form);
  const QRect available = form.screen()->availableGeometry();
  QVERIFY2(available.contains(form.frameGeometry()),
           qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                          .arg(form.frameGeometry().x())
                          .arg(form.frameGeometry().y())
                          .arg(form.frameGeometry().width())
                          .arg(form.frameGeometry().height())
                          .arg(available.width())
                          .arg(available.height())));
  QCOMPARE(form.pos(), ky::windowPlace(QPoint(105, 160), form.frameGeometry().size(), available));
  qInfo("device pixel ratio %g, screen %dx%d", form.devicePixelRatioF(), available.width(),
        available.height());
  const QSize frame = form.frameGeometry().size();
  if (available.width() >= 105 + frame.width() && available.height() >= 160 + frame.height())
    QCOMPARE(form.pos(), QPoint(105, 160));
}

void MainWindowTest::windowInsideScreenAtScale2() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QFile screens(dir.filePath(u"screens.json"_qs));
  QVERIFY(screens.open(QIODevice::WriteOnly));
  screens.write(R"({"screens": [{"name": "big", "x": 0, "y": 0, "width": 1280, "height": 1024}]})");
  screens.close();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(u"QT_SCALE_FACTOR"_qs, u"2"_qs);
  env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen:configfile="_qs + screens.fileName());
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {u"windowInsideScreen"_qs});
  QVERIFY(child.waitForFinished(30'000));
  const QByteArray report = child.readAllStandardOutput() + child.readAllStandardError();
  QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, report.constData());
  QVERIFY2(report.contains("PASS   : MainWindowTest::windowInsideScreen()"), report.constData());
  QVERIFY2(report.contains("device pixel ratio 2, screen 640x512"), report.constData());
}

// 3000 sprites, the 2000th black: showing it paints only the viewport's rows, taken from the sheet.
void MainWindowTest::tallSheetPaintsOnlyExposedRows() {
  ky::Form1 form;
  form.setSheetPicture(sheet(32, 3000, 2000));
  form.HScroll1->setRange(1, 3000);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.HScroll1->setValue(2000);
  QCOMPARE(form.Picture1->y(), -1999 * 32);

  const QImage shown = form.grab().toImage();
  const QPoint topLeft = form.Picture2->mapTo(&form, QPoint(0, 0));
  QCOMPARE(QColor(shown.pixel(topLeft + QPoint(16, 16))), QColor(Qt::black));
  const QRect painted = form.Picture1->lastPaintedRect();
  QVERIFY2(painted.height() <= 32, qPrintable(QStringLiteral("%1 rows").arg(painted.height())));
  QVERIFY(painted.intersects(QRect(0, 1999 * 32, 32, 32)));

  form.HScroll1->setValue(1999);
  const QImage next = form.grab().toImage();
  QCOMPARE(QColor(next.pixel(topLeft + QPoint(16, 16))), QColor(Qt::white));
}

void MainWindowTest::quitterClosesTheWindow() {
  ky::Form1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // The program's event loop ends with the window; a stuck loop gives up with 1.
  QPushButton* quitter = form.Command4;
  QTimer::singleShot(0, quitter, [quitter] { QTest::mouseClick(quitter, Qt::LeftButton); });
  QTimer::singleShot(10'000, qApp, [] { QCoreApplication::exit(1); });
  QCOMPARE(QApplication::exec(), 0);
  QVERIFY(!form.isVisible());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
