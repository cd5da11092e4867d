// "Ouvrir", "Créer", "Aide" and "Copier" driven through the real window, with bitmaps made here.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTranslator>
#include <QUrl>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/conversion.h"
#include "engine/sprite_sheet.h"
#include "picture/files/picture_reader.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/picture/gif_fixture.h"
#include "tests/picture/png_fixture.h"
#include "window/create_command.h"
#include "window/help_texts.h"
#include "window/main_window.h"
#include "window/mode_look.h"
#include "window/name_list.h"
#include "window/output_box.h"
#include "window/progress_observer.h"
#include "window/qt_translations.h"
#include "window/sheet_view.h"

using namespace ky;

namespace {

constexpr std::uint32_t kMagenta = 0xFFFF00FF;

struct Dot {
  int x;
  int y;
  std::uint32_t argb;
};

// A sheet of the given size whose first row of each sprite starts black, white, gray 192, gray 128
// (one column further right sprite by sprite) and whose other pixels are a colour that reads as
// transparent; then the dots, in a 32-bit file with an alpha mask when one is translucent.
test::TestImage sheetImage(int width, int height, int edge) {
  test::TestImage image;
  image.width = width;
  image.height = height;
  image.argb.assign(static_cast<std::size_t>(width * height), kMagenta);
  const std::uint32_t shades[] = {test::kArgbBlack, test::kArgbWhite, test::kArgbLightGray,
                                  test::kArgbDarkGray};
  for (int top = 0; top < height; top += edge)
    for (int x = 0; x < 4 && x < width; ++x)
      image.argb[static_cast<std::size_t>(top * width + x + (top / edge) % (width - 3))] =
          shades[x];
  return image;
}

QByteArray bytesOf(const std::vector<std::uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

QByteArray sheetBmp(int width, int height, int edge, const std::vector<Dot>& dots = {}) {
  test::TestImage image = sheetImage(width, height, edge);
  test::BmpSpec shape;
  for (const Dot& d : dots) {
    image.argb[static_cast<std::size_t>(d.y * width + d.x)] = d.argb;
    if ((d.argb >> 24) != 0xFF) {
      shape.header = test::BmpHeader::V5;
      shape.bitsPerPixel = 32;
      shape.compression = test::BmpCompression::Bitfields;
      shape.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    }
  }
  return bytesOf(test::makeBmp(image, shape));
}

// The same sheet as an RGBA PNG and as a GIF of its colours.
QByteArray sheetPng(const test::TestImage& image) {
  test::PngLayout png;
  png.width = static_cast<std::uint32_t>(image.width);
  png.height = static_cast<std::uint32_t>(image.height);
  png.row = [&image](std::uint32_t y) {
    test::PngBytes row;
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t c = image.at(x, static_cast<int>(y));
      row.insert(row.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)});
    }
    return row;
  };
  return bytesOf(test::makePng(png));
}

QByteArray sheetGif(const test::TestImage& image) {
  std::vector<std::uint32_t> palette;
  test::GifFrame frame{0, 0, image.width, image.height, {}, -1, false, 0, {}};
  for (const std::uint32_t c : image.argb) {
    auto at = std::find(palette.begin(), palette.end(), c & 0xFFFFFF);
    if (at == palette.end()) at = palette.insert(palette.end(), c & 0xFFFFFF);
    frame.indices.push_back(static_cast<std::uint8_t>(at - palette.begin()));
  }
  return bytesOf(test::encodeGif({image.width, image.height, palette, {frame}}));
}

// Dots that paint over every shade of a 32-wide sheet with edge 32.
std::vector<Dot> blanked(int height) {
  std::vector<Dot> dots;
  for (int top = 0; top < height; top += 32)
    for (int x = 0; x < 4; ++x) dots.push_back({x + (top / 32) % 29, top, kMagenta});
  return dots;
}

// Everything a command may change, to tell "nothing changed" apart.
struct WindowState {
  QString text1, text3, text4, text5, output, comboText;
  QStringList names;
  int scrollMin, scrollMax, scrollValue, pictureWidth, pictureHeight, pictureTop;
  bool operator==(const WindowState&) const = default;
};

WindowState stateOf(const Form1& form) {
  WindowState s;
  s.text1 = form.Text1->text();
  s.text3 = form.Text3->text();
  s.text4 = form.Text4->text();
  s.text5 = form.Text5->text();
  s.output = form.text2->outputText();
  s.comboText = form.Combo1->currentText();
  for (int i = 0; i < form.Combo1->count(); ++i) s.names << form.Combo1->entry(i);
  s.scrollMin = form.HScroll1->minimum();
  s.scrollMax = form.HScroll1->maximum();
  s.scrollValue = form.HScroll1->value();
  s.pictureWidth = form.sheetPicture().width();
  s.pictureHeight = form.sheetPicture().height();
  s.pictureTop = form.Picture1->y();
  return s;
}

}  // namespace

class CommandsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path;
  }

  // Opens path through "Ouvrir" with the dialog answered by the test.
  static void open(Form1& form, const QString& path) {
    form.setFileChooser([path](QWidget*) { return path; });
    QTest::mouseClick(form.Command1, Qt::LeftButton);
  }

  static std::string expectedText(const QString& path, const ConvertSettings& settings) {
    const Picture picture = readPictureFile(QFile::encodeName(path).toStdString());
    ConversionObserver quiet;
    return convertSheet(picture, countSprites(picture, settings.size), settings, quiet);
  }

  // The child's part of memoryRunsOutLayingTheTextOut.
  void layOutUnderALimit() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.text2->resize(100, 30);  // room for one line
    open(form, writeFile(QStringLiteral("mem.bmp"), sheetBmp(32, 64, 32)));
    // Many lines: a resize lays every block out again, a few hundred bytes each.
    form.setConverter([](const PixelSource&, int, const ConvertSettings&, ConversionObserver&) {
      std::string text;
      for (int i = 0; i < 200000; ++i) text.append(60, 'x').append("\r\n");
      return text;
    });
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(form.text2->outputText().size(), 200000 * 62);

    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_AS, &limit), 0);
    const rlimit unlimited = limit;
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    limit.rlim_cur = pages * static_cast<unsigned long>(::sysconf(_SC_PAGESIZE)) + (2ul << 20);
    QCOMPARE(::setrlimit(RLIMIT_AS, &limit), 0);
    form.text2->resize(800, 600);
    form.grab();
    QCOMPARE(::setrlimit(RLIMIT_AS, &unlimited), 0);
    QCOMPARE(form.text2->outputText(), QString::fromUtf8(kMemoryText));

    // Still working: the box draws, "Aide" and "Créer" go on as before.
    form.grab();
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    QCOMPARE(form.text2->outputText(), helpText(SpriteSize::Large));
    form.setConverter([](const PixelSource&, int, const ConvertSettings&, ConversionObserver&) {
      return std::string("done\r\n");
    });
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    QCOMPARE(form.text2->outputText(), QStringLiteral("done\r\n"));
  }

 private slots:
  void open_data() {
    QTest::addColumn<bool>("small");
    QTest::addColumn<QString>("generalName");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("32x96, no name")
        << false << QString() << 32 << 96 << QStringLiteral("Image valide.")
        << QStringList{"sprite1", "sprite2", "sprite3"};
    QTest::newRow("16x40, ship") << true << QStringLiteral("ship") << 16 << 40
                                 << QStringLiteral(
                                        "\r\n\r\nAttention: la hauteur de l'image\r\n"
                                        "n'est pas un multiple de 16 pixels.")
                                 << QStringList{"ship1", "ship2", "ship3"};
    QTest::newRow("40x64, too wide")
        << false << QStringLiteral("a") << 40 << 64
        << QStringLiteral("Attention: la largeur de l'image\r\nn'est pas 32 pixels.")
        << QStringList{"a1", "a2"};
  }
  void open() {
    QFETCH(bool, small);
    QFETCH(QString, generalName);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, report);
    QFETCH(QStringList, names);
    Form1 form;
    if (small) form.Option6->click();
    form.Text5->setText(generalName);
    const QString path =
        writeFile(QStringLiteral("open.bmp"), sheetBmp(width, height, small ? 16 : 32));
    open(form, path);

    QCOMPARE(form.Text1->text(), QDir::toNativeSeparators(path));
    QCOMPARE(form.Text3->text(), QStringLiteral("Nombre de sprites: %1").arg(names.size()));
    QCOMPARE(form.text2->outputText(), report);
    QCOMPARE(form.Text5->text(), generalName.isEmpty() ? QStringLiteral("sprite") : generalName);
    QStringList listed;
    for (int i = 0; i < form.Combo1->count(); ++i) listed << form.Combo1->entry(i);
    QCOMPARE(listed, names);
    QCOMPARE(form.Combo1->currentIndex(), 0);
    QCOMPARE(form.Combo1->currentText(), names.first());
    QCOMPARE(form.HScroll1->minimum(), 1);
    QCOMPARE(form.HScroll1->maximum(), names.size());
    QCOMPARE(form.HScroll1->value(), 1);
    QCOMPARE(form.Picture1->y(), 0);
    QCOMPARE(form.Picture1->height(), height);
  }

  // Colours that would leave sprites empty are named below the report, which stays as it is.
  void openWarnsAboutColours_data() {
    QTest::addColumn<QByteArray>("bitmap");
    QTest::addColumn<QString>("report");
    const QString near = QStringLiteral(
        "Attention: 2 pixels de couleur 190,190,190, proche du gris clair 192,192,192, sont "
        "transparents (premier: x 5, y 40, sprite 2); repeignez-les en gris clair exact.");
    const QString valid = QStringLiteral("Image valide.");
    QTest::newRow("clean") << sheetBmp(32, 64, 32) << valid;
    QTest::newRow("near light gray")
        << sheetBmp(32, 64, 32, {{5, 40, 0xFFBEBEBE}, {6, 40, 0xFFBEBEBE}})
        << valid + "\r\n\r\n" + near;
    QTest::newRow("near each shade, most first")
        << sheetBmp(32, 64, 32,
                    {{9, 1, 0xFFFFFFE7},
                     {9, 2, 0xFFFFFFE7},
                     {9, 3, 0xFFFFFFE7},
                     {8, 8, 0xFF7F7F7F},
                     {8, 9, 0xFF7F7F7F},
                     {31, 63, 0xFF180018},
                     {5, 40, 0xFFBEBEBE}})
        << valid +
               "\r\n\r\nAttention: 3 pixels de couleur 255,255,231, proche du blanc 255,255,255, "
               "sont transparents (premier: x 9, y 1, sprite 1); repeignez-les en blanc exact.\r\n"
               "Attention: 2 pixels de couleur 127,127,127, proche du gris foncé 128,128,128, "
               "sont transparents (premier: x 8, y 8, sprite 1); repeignez-les en gris foncé "
               "exact.\r\n"
               "Attention: 1 pixel de couleur 190,190,190, proche du gris clair 192,192,192, est "
               "transparent (x 5, y 40, sprite 2); repeignez-le en gris clair exact.\r\n"
               "Attention: 1 pixel de couleur 24,0,24, proche du noir 0,0,0, est transparent "
               "(x 31, y 63, sprite 2); repeignez-le en noir exact.";
    QTest::newRow("distance 25 and far colours")
        << sheetBmp(32, 64, 32, {{5, 5, 0xFFA7C0C0}, {6, 5, 0xFF190000}, {7, 5, 0xFFFF0000}})
        << valid;
    QTest::newRow("alpha 128 and 254")
        << sheetBmp(32, 64, 32, {{4, 0, 0x80C0C0C0}, {4, 33, 0xFE000000}, {5, 33, 0xFE000000}})
        << valid +
               "\r\n\r\nAttention: 2 pixels noir 0,0,0 d'opacité 254 sur 255 sont transparents "
               "(premier: x 4, y 33, sprite 2); rendez-les opaques.\r\n"
               "Attention: 1 pixel gris clair 192,192,192 d'opacité 128 sur 255 est transparent "
               "(x 4, y 0, sprite 1); rendez-le opaque.";
    QTest::newRow("alpha 0") << sheetBmp(32, 64, 32, {{4, 0, 0x00C0C0C0}}) << valid;
    QTest::newRow("nothing visible")
        << sheetBmp(32, 64, 32, blanked(64))
        << valid +
               "\r\n\r\nAttention: aucun pixel n'est visible (blanc, gris clair, gris foncé "
               "ou noir exacts): tous les sprites sont vides; peignez-les dans ces quatre teintes.";
    QTest::newRow("one blank sprite")
        << sheetBmp(32, 64, 32,
                    {{1, 32, kMagenta}, {2, 32, kMagenta}, {3, 32, kMagenta}, {4, 32, kMagenta}})
        << valid;
    QTest::newRow("after the height warning")
        << sheetBmp(32, 40, 32, {{5, 39, 0xFFBEBEBE}, {6, 39, 0xFFBEBEBE}})
        << QStringLiteral(
               "\r\n\r\nAttention: la hauteur de l'image\r\nn'est pas un multiple de "
               "32 pixels.\r\n\r\nAttention: 2 pixels de couleur 190,190,190, proche du "
               "gris clair 192,192,192, sont transparents (premier: x 5, y 39, sprite 2); "
               "repeignez-les en gris clair exact.");
    QTest::newRow("16 wide in 32x32 mode")
        << sheetBmp(16, 64, 16)
        << valid +
               "\r\n\r\nConseil: l'image n'a que 16 pixels de large; choisissez « Sprite "
               "16x16 » pour des sprites entiers.";
    QTest::newRow("a grid after a colour")
        << sheetBmp(96, 32, 32, {{5, 5, 0xFFBEBEBE}})
        << QStringLiteral(
               "Attention: la largeur de l'image\r\nn'est pas 32 pixels.\r\n\r\nAttention: 1 "
               "pixel de couleur 190,190,190, proche du gris clair 192,192,192, est transparent "
               "(x 5, y 5, sprite 1); repeignez-le en gris clair exact.\r\nConseil: l'image a la "
               "largeur de 3 sprites; pour les "
               "lire en grille, utilisez ky-convert --grid.");
    QTest::newRow("just wider than a sprite") << sheetBmp(63, 32, 32)
                                              << QStringLiteral(
                                                     "Attention: la largeur de l'image\r\nn'est "
                                                     "pas 32 pixels.");
  }
  void openWarnsAboutColours() {
    QFETCH(QByteArray, bitmap);
    QFETCH(QString, report);
    Form1 form;
    const QString path = writeFile(QStringLiteral("colours.bmp"), bitmap);
    open(form, path);
    QCOMPARE(form.text2->outputText(), report);

    // Créer writes the text alone, as ever.
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    ConvertSettings settings;
    settings.generalName = "sprite";
    QCOMPARE(form.text2->outputText(), QString::fromStdString(expectedText(path, settings)));
  }

  // Names changed with Enter belong to the sheet they were typed for.
  void reopenReplacesTheList() {
    Form1 form;
    const QString path = writeFile(QStringLiteral("three.bmp"), sheetBmp(32, 96, 32));
    open(form, path);
    form.HScroll1->setValue(2);
    form.Combo1->setEditText(QStringLiteral("hero"));
    QTest::keyClick(form.Combo1->lineEdit(), Qt::Key_Return);
    QCOMPARE(form.Combo1->entry(1), QStringLiteral("hero"));
    open(form, writeFile(QStringLiteral("two.bmp"), sheetBmp(32, 64, 32)));
    QCOMPARE(form.Combo1->count(), 2);
    QCOMPARE(form.Combo1->entry(0), QStringLiteral("sprite1"));
    QCOMPARE(form.Combo1->entry(1), QStringLiteral("sprite2"));
    QCOMPARE(form.HScroll1->value(), 1);
    QCOMPARE(form.Picture1->y(), 0);
  }

  void cancelledDialogChangesNothing() {
    Form1 form;
    open(form, writeFile(QStringLiteral("keep.bmp"), sheetBmp(32, 64, 32)));
    form.HScroll1->setValue(2);
    form.Combo1->setEditText(QStringLiteral("renamed"));
    QTest::keyClick(form.Combo1->lineEdit(), Qt::Key_Return);
    const WindowState before = stateOf(form);
    open(form, QString());
    QVERIFY(stateOf(form) == before);
  }

  void refusedFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not a picture") << QByteArray("these are not pixels");
    QByteArray truncated = sheetBmp(32, 64, 32);
    truncated.chop(100);
    QTest::newRow("truncated bitmap") << truncated;
    QTest::newRow("empty file") << QByteArray();
  }
  void refusedFile() {
    QFETCH(QByteArray, bytes);
    Form1 form;
    open(form, writeFile(QStringLiteral("good.bmp"), sheetBmp(32, 64, 32)));
    form.Text5->setText(QStringLiteral("keep"));
    form.Text4->setText(QStringLiteral("comment"));
    open(form, writeFile(QStringLiteral("broken.bmp"), bytes));

    const QString output = form.text2->outputText();
    QVERIFY2(output.contains(QStringLiteral("broken.bmp")), qPrintable(output));
    QVERIFY2(output.startsWith(QStringLiteral("Impossible d'ouvrir")), qPrintable(output));
    QVERIFY(form.sheetPicture().isNull());
    QVERIFY(form.Text1->text().isEmpty());
    QVERIFY(form.Text3->text().isEmpty());
    QCOMPARE(form.Combo1->count(), 0);
    QCOMPARE(form.Text5->text(), QStringLiteral("keep"));
    QCOMPARE(form.Text4->text(), QStringLiteral("comment"));
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    QCOMPARE(form.text2->outputText(), QStringLiteral("Aucun fichier s\u00E9lectionn\u00E9..."));
  }

  // The file ky is started with chooses the mode as ky-convert does: 16×16 for a picture 16
  // pixels wide, 32×32 otherwise. "Ouvrir" and a dropped file keep the mode the user chose.
  void startFileChoosesTheMode_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<bool>("small");
    QTest::addColumn<QString>("count");
    QTest::newRow("16 wide at start")
        << 16 << true << true << QStringLiteral("Nombre de sprites: 4");
    QTest::newRow("32 wide at start")
        << 32 << true << false << QStringLiteral("Nombre de sprites: 2");
    QTest::newRow("8 wide at start")
        << 8 << true << false << QStringLiteral("Nombre de sprites: 2");
    QTest::newRow("48 wide at start")
        << 48 << true << false << QStringLiteral("Nombre de sprites: 2");
    QTest::newRow("16 wide opened")
        << 16 << false << false << QStringLiteral("Nombre de sprites: 2");
  }
  void startFileChoosesTheMode() {
    QFETCH(int, width);
    QFETCH(bool, atStart);
    QFETCH(bool, small);
    QFETCH(QString, count);
    const QString path = writeFile(QStringLiteral("start.bmp"), sheetBmp(width, 64, 16));
    Form1 form;
    form.Text5->setText(QStringLiteral("ship"));
    if (atStart) {
      form.openStartFile(path);
    } else {
      form.openFile(path);
    }
    QCOMPARE(form.Option6->isChecked(), small);
    QCOMPARE(form.Option3->text(),
             small ? QStringLiteral("Non masqu\u00E9") : QStringLiteral("Graphlib"));
    QCOMPARE(form.Text1->text(), QDir::toNativeSeparators(path));
    QCOMPARE(form.Text3->text(), count);
    QCOMPARE(form.sheetPicture().width(), width);
    // The mode switch empties the general name before the names are made.
    QCOMPARE(form.Combo1->entry(0), small ? QStringLiteral("sprite1") : QStringLiteral("ship1"));
    if (small) QCOMPARE(form.text2->outputText(), QStringLiteral("Image valide."));
  }

  // A report's sentences wrap at the box's edge, where a source's data lines stay whole.
  void reportWrapsInsideTheBox() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    open(form, writeFile(QStringLiteral("wide.bmp"), sheetBmp(16, 64, 16)));
    QVERIFY(form.text2->outputText().contains(QStringLiteral("Conseil:")));
    QCOMPARE(form.text2->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    const int room = form.text2->viewport()->width();
    int lines = 0;
    for (QTextBlock block = form.text2->document()->begin(); block.isValid();
         block = block.next()) {
      const QTextLayout* layout = block.layout();
      for (int i = 0; i < layout->lineCount(); ++i) {
        QVERIFY2(layout->lineAt(i).naturalTextWidth() <= room, qPrintable(block.text()));
        ++lines;
      }
    }
    QVERIFY(lines > form.text2->document()->blockCount());  // the hint took more than one line
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    QCOMPARE(form.text2->lineWrapMode(), QPlainTextEdit::NoWrap);
  }

  // The same French words as ky-convert's for a file that cannot be read at all.
  void unreadableFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QStringLiteral("nowhere.bmp")
                             << QStringLiteral("fichier ou dossier introuvable");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("c'est un dossier");
    QTest::newRow("no read permission")
        << QStringLiteral("locked.bmp") << QStringLiteral("permission refus\u00E9e");
  }
  void unreadableFile() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("folder")));
    const QString locked = writeFile(QStringLiteral("locked.bmp"), sheetBmp(32, 64, 32));
    QVERIFY(QFile::setPermissions(locked, {}));
    Form1 form;
    // Root reads any file; as nobody, for file access only, it cannot.
    const bool asNobody = ::geteuid() == 0 && name == QStringLiteral("locked.bmp");
    if (asNobody) ::setfsuid(65534);
    form.openFile(dir_.filePath(name));
    if (asNobody) ::setfsuid(0);
    QCOMPARE(form.text2->outputText(),
             QStringLiteral("Impossible d'ouvrir le fichier\r\n%1\r\n%2.").arg(name, reason));
    QVERIFY(form.sheetPicture().isNull());
  }

  // Only regular files are opened: a pipe with no writer, a device that never ends, a socket are
  // refused at once, in the words ky-convert would use for them.
  void notARegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("fifo without writer")
        << QStringLiteral("fifo") << QStringLiteral("c'est un tube nomm\u00E9, pas un fichier");
    QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero")
                               << QStringLiteral("c'est un p\u00E9riph\u00E9rique, pas un fichier");
    QTest::newRow("socket") << QStringLiteral("socket")
                            << QStringLiteral("c'est une socket, pas un fichier");
  }
  void notARegularFile() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QString path = kind;
    if (kind == QStringLiteral("fifo")) {
      path = dir_.filePath(QStringLiteral("pipe"));
      QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QStringLiteral("socket")) {
      path = dir_.filePath(QStringLiteral("socket"));
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, QFile::encodeName(path).constData(),
                   sizeof address.sun_path - 1);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
      ::close(fd);
    }
    // Should the window wait for a writer after all, one comes after a while and the test fails
    // on the time instead of hanging.
    std::atomic<bool> opened{false};
    std::thread rescue([&] {
      for (int i = 0; i < 300 && !opened; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (opened) return;
      const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    });
    Form1 form;
    QElapsedTimer clock;
    clock.start();
    form.openFile(path);
    const qint64 elapsed = clock.elapsed();
    opened = true;
    rescue.join();
    QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
    QCOMPARE(form.text2->outputText(), QStringLiteral("Impossible d'ouvrir le fichier\r\n%1\r\n%2.")
                                           .arg(QFileInfo(path).fileName(), reason));
    QVERIFY(form.sheetPicture().isNull());
  }

  // A sheet cut short while "Ouvrir" reads it: the window lives on and shows the sheet as it was
  // or says why it cannot. The cut comes at several moments of the reading.
  void sheetCutWhileOpening() {
    const QByteArray bytes = sheetBmp(16, 16 * 16384, 16);
    const QString path = dir_.filePath(QStringLiteral("cut.bmp"));
    for (const int delayMs : {0, 1, 2, 4, 8, 16}) {
      writeFile(QStringLiteral("cut.bmp"), bytes);
      Form1 form;
      form.Option6->click();
      std::thread cutter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        QFile::resize(path, 1000);
      });
      form.openFile(path);
      cutter.join();
      const QString output = form.text2->outputText();
      if (form.sheetPicture().isNull()) {
        QVERIFY2(output.startsWith(QStringLiteral("Impossible d'ouvrir le fichier\r\ncut.bmp\r\n")),
                 qPrintable(output));
      } else {
        QCOMPARE(output, QStringLiteral("Image valide."));
        QCOMPARE(form.Text3->text(), QStringLiteral("Nombre de sprites: 16384"));
      }
    }
  }

  void createWithoutFile() {
    Form1 form;
    form.ProgressBar1->setValue(42);
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    QCOMPARE(form.text2->outputText(), QStringLiteral("Aucun fichier s\u00E9lectionn\u00E9..."));
    QCOMPARE(form.ProgressBar1->maximum(), 100);
    QCOMPARE(form.ProgressBar1->value(), 42);
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // A mode switch drops the sheet: Create has nothing to convert until a sheet is opened again.
  void createAfterModeSwitch() {
    Form1 form;
    open(form, writeFile(QStringLiteral("m.bmp"), sheetBmp(32, 32, 32)));
    form.Option6->click();
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    QCOMPARE(form.text2->outputText(), QStringLiteral("Aucun fichier s\u00E9lectionn\u00E9..."));
  }

  void create_data() {
    QTest::addColumn<bool>("small");
    QTest::addColumn<bool>("second");  // Option5: Genlib or masked
    QTest::addColumn<bool>("sizeLines");
    QTest::addColumn<bool>("perSprite");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("maximum");
    QTest::newRow("16 masked, 2 sprites")
        << true << true << false << false << 32
        << QStringLiteral("Cr\u00E9ation de 2 sprites 16*16\r\nmasqu\u00E9s...") << 512;
    QTest::newRow("16 unmasked, 3 sprites")
        << true << false << false << true << 48
        << QStringLiteral("Cr\u00E9ation de 3 sprites 16*16\r\nnon masqu\u00E9s...") << 768;
    QTest::newRow("32 Graphlib, 1 sprite")
        << false << false << true << false << 32
        << QStringLiteral("Cr\u00E9ation de 1 sprites 32*32\r\nformat Graphlib...") << 1024;
    QTest::newRow("32 Genlib, 3 sprites")
        << false << true << true << true << 96
        << QStringLiteral("Cr\u00E9ation de 3 sprites 32*32\r\nformat Genlib...") << 3072;
  }
  void create() {
    QFETCH(bool, small);
    QFETCH(bool, second);
    QFETCH(bool, sizeLines);
    QFETCH(bool, perSprite);
    QFETCH(int, height);
    QFETCH(QString, status);
    QFETCH(int, maximum);
    Form1 form;
    if (small) form.Option6->click();
    (second ? form.Option5 : form.Option3)->click();
    form.Check1->setChecked(sizeLines);
    const QString path =
        writeFile(QStringLiteral("create.bmp"), sheetBmp(small ? 16 : 32, height, small ? 16 : 32));
    open(form, path);
    form.Text4->setText(QStringLiteral("walk"));
    if (perSprite) {
      form.Option2->click();
      form.HScroll1->setValue(2);
      form.Combo1->setEditText(QStringLiteral("ship"));
      QTest::keyClick(form.Combo1->lineEdit(), Qt::Key_Return);
      form.HScroll1->setValue(1);
    }

    QString seenStatus;
    int seenMaximum = -1;
    bool busy = false;
    std::vector<int> started;
    std::uint64_t reads = 0;
    form.setConverter([&](const PixelSource& source, int count, const ConvertSettings& settings,
                          ConversionObserver& observer) {
      seenStatus = form.text2->outputText();
      seenMaximum = form.ProgressBar1->maximum();
      const QCursor* cursor = QApplication::overrideCursor();
      busy = cursor != nullptr &&
             cursor->pixmap().toImage() == QPixmap(modeLook(settings.size).iconPath).toImage();
      // Watch every sprite start through the scroll bar the observer drives.
      auto link = QObject::connect(form.HScroll1, &QScrollBar::valueChanged,
                                   [&](int n) { started.push_back(n); });
      std::string text = convertSheet(source, count, settings, observer);
      QObject::disconnect(link);
      reads = observer.pixelCount();
      return text;
    });
    QTest::mouseClick(form.Command2, Qt::LeftButton);

    QCOMPARE(seenStatus, status);
    QCOMPARE(seenMaximum, maximum);
    QVERIFY(busy);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(reads, std::uint64_t(maximum));
    QCOMPARE(form.ProgressBar1->value(), maximum);
    const int count = height / (small ? 16 : 32);
    QCOMPARE(form.HScroll1->value(), count);
    QCOMPARE(form.Picture1->y(), -(count - 1) * (small ? 16 : 32));
    // Sprite 1 was already shown, so the bar moves for sprites 2 .. count.
    std::vector<int> expectedStarts;
    for (int n = 2; n <= count; ++n) expectedStarts.push_back(n);
    QCOMPARE(started, expectedStarts);

    ConvertSettings settings;
    settings.size = small ? SpriteSize::Small : SpriteSize::Large;
    settings.format = second ? TargetFormat::Genlib : TargetFormat::Graphlib;
    settings.masked = second;
    settings.sizeLines = sizeLines;
    settings.naming = perSprite ? NamingMode::PerSprite : NamingMode::General;
    settings.generalName = "sprite";
    settings.comment = "walk";
    for (int i = 0; i < count; ++i)
      settings.spriteNames.push_back(i == 1 ? "ship" : "sprite" + std::to_string(i + 1));
    const std::string expected = expectedText(path, settings);
    QCOMPARE(form.text2->outputText(), QString::fromStdString(expected));
    QTest::mouseClick(form.Command5, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), expected);
  }

  // PNG and GIF are read by Ky itself, no Qt image reader: the window makes the bitmap's text.
  void otherFormatsGiveTheBitmapsText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const test::TestImage image = sheetImage(32, 96, 32);
    QTest::newRow("png") << QStringLiteral("sheet.png") << sheetPng(image);
    QTest::newRow("gif") << QStringLiteral("sheet.gif") << sheetGif(image);
  }
  void otherFormatsGiveTheBitmapsText() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const auto textOf = [this](const QString& file, const QByteArray& content) {
      Form1 form;
      open(form, writeFile(file, content));
      const QString report = form.text2->outputText();
      QTest::mouseClick(form.Command2, Qt::LeftButton);
      QTest::mouseClick(form.Command5, Qt::LeftButton);
      return std::pair(report, QGuiApplication::clipboard()->text());
    };
    const auto [bitmapReport, bitmapText] =
        textOf(QStringLiteral("sheet.bmp"), sheetBmp(32, 96, 32));
    const auto [report, text] = textOf(name, bytes);
    QCOMPARE(report, QStringLiteral("Image valide."));
    QCOMPARE(report, bitmapReport);
    QVERIFY(text.startsWith(QStringLiteral("clair:")));
    QCOMPARE(text, bitmapText);
  }

  // Thousands of sprites: the bars are driven at the pace they can be drawn, and still end on the
  // last sprite and the full count.
  void largeSheetIsPaced() {
    Form1 form;
    form.Option6->click();
    const int sprites = 3000;
    open(form, writeFile(QStringLiteral("large.bmp"), sheetBmp(16, sprites * 16, 16)));
    int barChanges = 0, scrollChanges = 0;
    QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, [&] { ++barChanges; });
    QObject::connect(form.HScroll1, &QScrollBar::valueChanged, [&] { ++scrollChanges; });
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    QCOMPARE(form.ProgressBar1->maximum(), sprites * 256);
    QCOMPARE(form.ProgressBar1->value(), sprites * 256);
    QCOMPARE(form.HScroll1->value(), sprites);
    QCOMPARE(form.Combo1->currentIndex(), sprites - 1);
    QVERIFY2(barChanges <= form.ProgressBar1->width() + 2, qPrintable(QString::number(barChanges)));
    QVERIFY2(scrollChanges <= form.ProgressBar1->width() + 2,
             qPrintable(QString::number(scrollChanges)));
  }

  // A conversion slower than a frame is seen advancing, not only at its end.
  void progressIsSeenAdvancing() {
    QProgressBar bar;
    bar.resize(585, 6);
    QScrollBar scroll(Qt::Horizontal);
    scroll.setRange(1, 4);
    std::vector<int> shown;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int v) { shown.push_back(v); });
    ProgressObserver progress(
        bar, [&scroll](int n) { scroll.setValue(n); }, 4, 256);
    for (int n = 1; n <= 4; ++n) {
      progress.spriteStarted(n);
      progress.pixelsRead(256);
      QTest::qWait(40);
    }
    progress.finish();
    QCOMPARE(shown.back(), 1024);
    QVERIFY2(
        std::count_if(shown.begin(), shown.end(), [](int v) { return v > 0 && v < 1024; }) >= 2,
        qPrintable(QString::number(shown.size())));
    QCOMPARE(scroll.value(), 4);
  }

  // A count of pixels past the bar's int range is scaled, not wrapped.
  void progressBeyondIntRange() {
    QProgressBar bar;
    bar.resize(585, 6);
    QScrollBar scroll(Qt::Horizontal);
    scroll.setRange(1, 3'000'000);
    const int sprites = 3'000'000;
    ProgressObserver progress(
        bar, [&scroll](int n) { scroll.setValue(n); }, sprites, 1024);
    QVERIFY(bar.maximum() > 0);
    for (int n = 1; n <= sprites; ++n) {
      progress.spriteStarted(n);
      progress.pixelsRead(1024);
    }
    progress.finish();
    QCOMPARE(bar.value(), bar.maximum());
    QCOMPARE(scroll.value(), sprites);
  }

  // Qt's own dialog texts follow the system language; Ky's own stay French whatever it is.
  void qtTextsFollowTheLocale() {
    QTranslator french;
    QVERIFY(installQtTranslations(french, QLocale(QLocale::French, QLocale::France)));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Ouvrir"));
    QCoreApplication::removeTranslator(&french);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    Form1 form;
    QCOMPARE(form.Command1->text(), QStringLiteral("Ouvrir"));
  }

  // A picture dropped on the window opens as through "Ouvrir".
  void dropOpensTheFile() {
    Form1 form;
    const QString path = writeFile(QStringLiteral("dropped.bmp"), sheetBmp(32, 64, 32));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
    QCOMPARE(form.Text1->text(), QDir::toNativeSeparators(path));
    QCOMPARE(form.Text3->text(), QStringLiteral("Nombre de sprites: 2"));
    // Something that is not a local file is not taken.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    refused.setAccepted(false);
    QCoreApplication::sendEvent(&form, &refused);
    QVERIFY(!refused.isAccepted());
  }

  // A picture of more colours than a palette holds is previewed in its own colours.
  void previewShowsExactColours() {
    test::TestImage image;
    image.width = 32;
    image.height = 32;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        image.argb.push_back(0xFF000000u | static_cast<std::uint32_t>(x * 8) << 16 |
                             static_cast<std::uint32_t>(y * 8) << 8 | 0x40u);
    const std::vector<std::uint8_t> bytes = test::makeBmp(image, test::BmpSpec{});
    Form1 form;
    form.setSheetPicture(decodePicture(bytes));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage shown = form.grab().toImage();
    const QPoint origin = form.Picture2->mapTo(&form, QPoint(0, 0));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        QCOMPARE(shown.pixel(origin + QPoint(x, y)) | 0xFF000000u, image.at(x, y));
  }

  void memoryGuard_data() {
    QTest::addColumn<bool>("lengthError");
    QTest::newRow("bad_alloc") << false;
    QTest::newRow("text too long") << true;
  }
  void memoryGuard() {
    QFETCH(bool, lengthError);
    Form1 form;
    open(form, writeFile(QStringLiteral("mem.bmp"), sheetBmp(32, 64, 32)));
    form.setConverter([lengthError](const PixelSource&, int, const ConvertSettings&,
                                    ConversionObserver&) -> std::string {
      if (lengthError) throw std::length_error("too long");
      throw std::bad_alloc();
    });
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    QCOMPARE(form.text2->outputText(),
             QStringLiteral("M\u00E9moire insuffisante.\r\nR\u00E9essayez avec moins de sprites."));
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // The memory running out while the box lays a huge text out, long after "Créer" put it there
  // (here on a resize that brings more of it into view), shows the memory message and leaves the
  // window working. Run again as a child process whose address space is then held to what it has.
  void memoryRunsOutLayingTheTextOut() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's shadow memory needs more address space than a limit leaves");
#endif
    if (qEnvironmentVariableIsSet("KY_TEST_LAYOUT_CHILD")) {
      layOutUnderALimit();
      return;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KY_TEST_LAYOUT_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("memoryRunsOutLayingTheTextOut")});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, output.constData());
    QVERIFY2(child.exitCode() == 0, output.constData());
  }

  // What a screen reader is told after each command, in one line; the focus stays on the button.
  void announcements() {
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto press = [&form](QPushButton* button) {
      button->setFocus();
      QTest::keyClick(button, Qt::Key_Space);
      QCOMPARE(QApplication::focusWidget(), button);
    };
    press(form.Command2);
    QCOMPARE(form.announcement(), QStringLiteral("Aucun fichier s\u00E9lectionn\u00E9..."));

    form.setFileChooser(
        [this](QWidget*) { return writeFile(QStringLiteral("a.bmp"), sheetBmp(32, 96, 32)); });
    press(form.Command1);
    QCOMPARE(form.announcement(), QStringLiteral("Nombre de sprites: 3. Image valide."));
    press(form.Command2);
    QCOMPARE(form.announcement(), QStringLiteral("3 sprites cr\u00E9\u00E9s"));
    press(form.Command5);
    QCOMPARE(form.announcement(), QStringLiteral("texte copi\u00E9"));
    press(form.Command3);
    QCOMPARE(form.announcement(),
             QStringLiteral("Aide affich\u00E9e dans \u00AB Texte produit \u00BB"));

    form.setFileChooser(
        [this](QWidget*) { return writeFile(QStringLiteral("b.bmp"), sheetBmp(40, 32, 32)); });
    press(form.Command1);
    QCOMPARE(form.announcement(),
             QStringLiteral("Nombre de sprites: 1. Attention: la largeur de l'image n'est pas 32 "
                            "pixels."));
    press(form.Command2);
    QCOMPARE(form.announcement(), QStringLiteral("1 sprite cr\u00E9\u00E9"));

    form.setFileChooser(
        [this](QWidget*) { return writeFile(QStringLiteral("c.bmp"), QByteArray("no")); });
    press(form.Command1);
    QVERIFY2(
        form.announcement().startsWith(QStringLiteral("Impossible d'ouvrir le fichier c.bmp: ")),
        qPrintable(form.announcement()));
    QVERIFY(!form.announcement().contains(u'\n'));
  }

  void help_data() {
    QTest::addColumn<bool>("small");
    QTest::addColumn<int>("parts");  // pieces between CR LF
    QTest::addColumn<QString>("last");
    QTest::newRow("32x32") << false << 57 << QString();
    QTest::newRow("16x16") << true << 73 << QStringLiteral("j'utilise pour moi-m\u00EAme...");
  }
  void help() {
    QFETCH(bool, small);
    QFETCH(int, parts);
    QFETCH(QString, last);
    Form1 form;
    if (small) form.Option6->click();
    form.Text5->setText(QStringLiteral("untouched"));
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    const QString text = form.text2->outputText();
    QCOMPARE(text, helpText(small ? SpriteSize::Small : SpriteSize::Large));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), parts);
    QCOMPARE(lines.last(), last);
    QCOMPARE(lines[0], QString());
    QCOMPARE(lines[1], small ? QStringLiteral("  *********  Ve16v16  *********")
                             : QStringLiteral("  *********  Di32v32  *********"));
    QVERIFY(lines[3].startsWith(QStringLiteral("  Par ")));
    QVERIFY(lines[4].startsWith(QStringLiteral("    mailto: ")));
    QVERIFY(lines[5].startsWith(QStringLiteral("    ")) && lines[5].size() > 4);
    QCOMPARE(lines[small ? 53 : 54], QStringLiteral("source asm."));
    QCOMPARE(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")));
    QCOMPARE(text.contains(QStringLiteral(" ****  Format des sprites  ****")), small);
    QCOMPARE(form.Text5->text(), QStringLiteral("untouched"));
    // Copier then copies the help text as it stands.
    QTest::mouseClick(form.Command5, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
  }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
