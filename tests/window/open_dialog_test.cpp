// Ky's real open dialog, answered from here: what each filter lists, and that opening leaves no
// settings behind. XDG_CONFIG_HOME is a fresh folder for the whole run, set before Qt starts.
#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "window/open_command.h"

namespace {

const QString kEveryFile = QStringLiteral("Tous les fichiers (*.*)");

// Runs "Ouvrir"'s dialog; `answer` acts on it once it is up, and must close it.
QString runDialog(const std::function<void(QFileDialog&)>& answer) {
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) qFatal("no open dialog");
    answer(*dialog);
  });
  return ky::chooseSheetFile(nullptr);
}

// The names the dialog lists in folder, and may be picked.
QStringList listed(const QFileDialog& dialog, const QString& folder) {
  const QAbstractProxyModel* listing = dialog.proxyModel();
  if (listing == nullptr) return {QStringLiteral("(no listing)")};
  const auto* files = qobject_cast<const QFileSystemModel*>(listing->sourceModel());
  const QModelIndex root = listing->mapFromSource(files->index(folder));
  QStringList names;
  for (int row = 0; row < listing->rowCount(root); ++row) {
    const QModelIndex entry = listing->index(row, 0, root);
    if (listing->flags(entry).testFlag(Qt::ItemIsEnabled)) names << entry.data().toString();
  }
  names.sort();
  return names;
}

// What "Ouvrir" (the dialog's own button) does; QFileDialog hides it behind QDialog's.
void accept(QFileDialog& dialog) {
  static_cast<QDialog&>(dialog).accept();
}

// Chooses a filter the way the user does, from the keyboard in the dialog's list of filters.
void chooseFilter(QFileDialog& dialog, const QString& filter) {
  for (QComboBox* box : dialog.findChildren<QComboBox*>()) {
    const int at = box->findText(filter);
    if (at < 0) continue;
    box->setFocus();
    while (box->currentIndex() != at)
      QTest::keyClick(box, box->currentIndex() < at ? Qt::Key_Down : Qt::Key_Up);
    return;
  }
  qFatal("no filter %s", qPrintable(filter));
}

QStringList filesUnder(const QString& folder) {
  QStringList found;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) found << it.next();
  return found;
}

}  // namespace

class OpenDialogTest : public QObject {
  Q_OBJECT

 public:
  explicit OpenDialogTest(QString configHome) : configHome_(std::move(configHome)) {}

 private:
  QString configHome_;
  QTemporaryDir sheets_;

 private slots:
  void initTestCase() {
    QVERIFY(sheets_.isValid());
    for (const char* name : {"sheet", "ships.bmp", "HERO.BMP", "notes.txt"}) {
      QFile file(sheets_.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir().mkdir(sheets_.filePath(QStringLiteral("folder"))));
  }

  void filters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("every file") << kEveryFile
                                << QStringList{"HERO.BMP", "folder", "notes.txt", "sheet",
                                               "ships.bmp"};
    QTest::newRow("bitmaps") << QStringLiteral("Bitmap (*.bmp)")
                             << QStringList{"HERO.BMP", "folder", "ships.bmp"};
  }
  void filters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    const QString folder = sheets_.path();
    QStringList shown;
    QStringList captions;
    QString preselected;
    const QString chosen = runDialog([&](QFileDialog& dialog) {
      preselected = dialog.selectedNameFilter();
      captions = dialog.nameFilters();
      dialog.setDirectory(folder);
      if (filter != preselected) chooseFilter(dialog, filter);
      (void)QTest::qWaitFor([&] { return listed(dialog, folder) == names; }, 5000);
      shown = listed(dialog, folder);
      // A name without a dot can be opened under the first filter.
      if (filter != kEveryFile) return dialog.reject();
      dialog.selectFile(QDir(folder).filePath(QStringLiteral("sheet")));
      accept(dialog);
    });
    QCOMPARE(captions, (QStringList{kEveryFile, QStringLiteral("Bitmap (*.bmp)")}));
    QCOMPARE(preselected, QStringLiteral("Bitmap (*.bmp)"));
    QCOMPARE(shown, names);
    if (filter == kEveryFile) QCOMPARE(chosen, QDir(folder).filePath(QStringLiteral("sheet")));
  }

  // Open, cancel, open again: Qt's dialog would keep its history and last folder in the user's
  // QtProject.conf.
  void leavesNoSettings() {
    const QString sheet = QDir(sheets_.path()).filePath(QStringLiteral("ships.bmp"));
    const auto open = [&sheet](QFileDialog& dialog) {
      dialog.selectFile(sheet);
      accept(dialog);
    };
    QCOMPARE(runDialog(open), sheet);
    QCOMPARE(runDialog([](QFileDialog& dialog) { dialog.reject(); }), QString());
    QCOMPARE(runDialog(open), sheet);
    QCOMPARE(filesUnder(configHome_), QStringList());
  }
};

int main(int argc, char* argv[]) {
  QTemporaryDir configHome;
  if (!configHome.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
  QApplication app(argc, argv);
  OpenDialogTest test(configHome.path());
  return QTest::qExec(&test, argc, argv);
}

#include "open_dialog_test.moc"
