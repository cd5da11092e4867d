#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ky {

// What one run of ky is asked to do, read before any window exists: --help and --version must
// answer without a display.
struct AppCommand {
  enum class Action { Window, Help, Version, UsageError };
  Action action = Action::Window;
  std::string file;   // for Window: the picture to open at start, or empty
  std::string error;  // for UsageError: one line, without the program name
};

// Parses the arguments that follow the program name. Qt's own options (-platform, -display, …)
// are left to QApplication, which takes them out before the window is made.
AppCommand parseAppCommand(std::span<const std::string_view> args);

std::string appHelpText();
std::string appVersionText();

// Whether a window can be shown at all: a platform chosen (QT_QPA_PLATFORM, -platform) or a
// display to reach (DISPLAY, WAYLAND_DISPLAY).
bool displayExpected(std::span<const std::string_view> args);

// The one line said when no window can be shown: no display named, or none that answers.
inline constexpr std::string_view kNoDisplayMessage =
    "ky: aucun affichage graphique joignable; lancez ky dans une session graphique (DISPLAY ou "
    "WAYLAND_DISPLAY), ou convertissez avec ky-convert";

}  // namespace ky
