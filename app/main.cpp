#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QTranslator>

#include "window/main_window.h"
#include "window/qt_translations.h"
#include "window/window_resources.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Lets a Wayland desktop match the window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(KY_APP_ID));
  QTranslator qtTexts;
  ky::installQtTranslations(qtTexts, QLocale::system());
  ky::initWindowResources();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/mode32.png")));
  ky::Form1 window;
  window.show();
  return QApplication::exec();
}
