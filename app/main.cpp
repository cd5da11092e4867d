#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QString>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "window/main_window.h"
#include "window/qt_translations.h"
#include "window/window_resources.h"

namespace {

void print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// Until the window system answers, a platform that cannot start is one French line and status 1,
// not Qt's English lines and an abort with a core dump.
void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    print(stderr, std::string(ky::kNoDisplayMessage) + "\n");
    std::_Exit(1);
  }
  // Qt's own lines on the way there (could not connect to display, …) are said by the line above.
  if (context.category != nullptr && std::string_view(context.category).starts_with("qt.qpa"))
    return;
  print(stderr, qFormatLogMessage(type, context, message).toStdString() + "\n");
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ky::AppCommand command = ky::parseAppCommand(args);
  switch (command.action) {
    case ky::AppCommand::Action::Help:
      print(stdout, ky::appHelpText());
      return 0;
    case ky::AppCommand::Action::Version:
      print(stdout, ky::appVersionText());
      return 0;
    case ky::AppCommand::Action::UsageError:
      print(stderr, "ky: " + command.error + "\n");
      return 2;
    case ky::AppCommand::Action::Window:
      break;
  }
  if (!ky::displayExpected(args)) {
    print(stderr, std::string(ky::kNoDisplayMessage) + "\n");
    return 1;
  }

  qInstallMessageHandler(startupMessages);
  QApplication app(argc, argv);
  qInstallMessageHandler(nullptr);
  // Lets a Wayland desktop match the window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(KY_APP_ID));
  QTranslator qtTexts;
  ky::installQtTranslations(qtTexts, QLocale::system());
  ky::initWindowResources();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/mode32.png")));
  ky::Form1 window;
  window.show();
  // Opened once the window is up, so that it shows at once whatever the size of the sheet.
  if (!command.file.empty()) {
    const QString file = QString::fromLocal8Bit(command.file.c_str());
    QTimer::singleShot(0, &window, [&window, file] { window.openStartFile(file); });
  }
  return QApplication::exec();
}
