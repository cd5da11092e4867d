// The ky program as a command: what it says and how it ends, in child processes, most of them
// without any display.
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

struct Run {
  QProcess::ExitStatus status;
  int code;
  QString out;
  QString err;
};

// ky with args, its environment stripped of every way to reach a display, then given extra.
Run runKy(const QStringList& args, const QStringList& extra = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  for (const QString& setting : extra)
    env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
  QProcess ky;
  ky.setProcessEnvironment(env);
  ky.start(QStringLiteral(KY_PATH), args);
  if (!ky.waitForFinished(30000)) qFatal("ky did not finish");
  return {ky.exitStatus(), ky.exitCode(), QString::fromUtf8(ky.readAllStandardOutput()),
          QString::fromUtf8(ky.readAllStandardError())};
}

const QString kNoDisplay = QStringLiteral(
    "ky: aucun affichage graphique joignable; lancez ky dans une session graphique (DISPLAY ou "
    "WAYLAND_DISPLAY), ou convertissez avec ky-convert\n");

}  // namespace

class KyProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void answers_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");  // the first line
    QTest::addColumn<QString>("err");  // the whole of it
    const QString usage = QStringLiteral("Usage: ky [FICHIER]");
    const QString version = QStringLiteral("ky (Ky) " KY_EXPECTED_VERSION);
    QTest::newRow("--help") << QStringList{"--help"} << QStringList{} << 0 << usage << QString();
    QTest::newRow("-h, a file beside")
        << QStringList{"sheet.bmp", "-h"} << QStringList{} << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{"--version"} << QStringList{} << 0 << version
                               << QString();
    QTest::newRow("no display") << QStringList{} << QStringList{} << 1 << QString() << kNoDisplay;
    QTest::newRow("a file, no display")
        << QStringList{"sheet.bmp"} << QStringList{} << 1 << QString() << kNoDisplay;
    // An X server that is not there: Qt would abort with a core dump.
    QTest::newRow("a display that does not answer")
        << QStringList{} << QStringList{"DISPLAY=:64999"} << 1 << QString() << kNoDisplay;
    QTest::newRow("unknown option")
        << QStringList{"--frobnicate"} << QStringList{} << 2 << QString()
        << QStringLiteral("ky: option inconnue: --frobnicate (voir ky --help)\n");
    QTest::newRow("two files")
        << QStringList{"a.bmp", "b.bmp"} << QStringList{} << 2 << QString()
        << QStringLiteral(
               "ky: une seule image attendue, mais aussi \u00AB b.bmp \u00BB (voir ky "
               "--help)\n");
  }
  void answers() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, env);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run run = runKy(args, env);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.code, code);
    QCOMPARE(run.out.section(u'\n', 0, 0), out);
    QCOMPARE(run.err, err);
  }

  // The help names the file argument, both options and the keys, in 80 columns.
  void helpIsWhole() {
    const Run run = runKy({QStringLiteral("--help")});
    for (const char* word : {"FICHIER", "--help", "--version", "Ctrl+O", "F1", "Ctrl+Q", "Tab"})
      QVERIFY2(run.out.contains(QString::fromLatin1(word)), word);
    for (const QString& line : run.out.split(u'\n')) QVERIFY2(line.size() <= 80, qPrintable(line));
  }
};

QTEST_GUILESS_MAIN(KyProgramTest)
#include "ky_program_test.moc"
