#include "app/command_line.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "engine/licence_notice.h"

#ifndef KY_VERSION
#define KY_VERSION "0.0.0"
#endif

namespace ky {
namespace {

// Qt's options that take a value, which QApplication reads and removes itself.
constexpr std::array<std::string_view, 9> kQtValueOptions{
    "-platform", "-display",    "-geometry",        "-title",       "-name",
    "-style",    "-stylesheet", "-qwindowgeometry", "-qwindowtitle"};

bool isQtValueOption(std::string_view arg) {
  if (arg.starts_with("--")) arg.remove_prefix(1);
  for (const std::string_view option : kQtValueOptions)
    if (arg == option) return true;
  return false;
}

AppCommand usageError(std::string message) {
  AppCommand command;
  command.action = AppCommand::Action::UsageError;
  command.error = std::move(message) + " (voir ky --help)";
  return command;
}

bool hasValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

AppCommand parseAppCommand(std::span<const std::string_view> args) {
  AppCommand command;
  bool endOfOptions = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!endOfOptions && arg == "--") {
      endOfOptions = true;
      continue;
    }
    if (!endOfOptions && (arg == "--help" || arg == "-h")) {
      command.action = AppCommand::Action::Help;
      return command;
    }
    if (!endOfOptions && arg == "--version") {
      command.action = AppCommand::Action::Version;
      return command;
    }
    if (!endOfOptions && isQtValueOption(arg)) {
      ++i;
      continue;
    }
    if (!endOfOptions && arg.size() > 1 && arg.starts_with('-'))
      return usageError("option inconnue: " + std::string(arg));
    if (!command.file.empty())
      return usageError("une seule image attendue, mais aussi « " + std::string(arg) + " »");
    if (arg.empty()) return usageError("nom de fichier vide");
    command.file = arg;
  }
  return command;
}

std::string appHelpText() {
  return "Usage: ky [FICHIER]\n"
         "Ouvre la fenêtre de Ky, qui convertit une planche de sprites en quatre gris\n"
         "(image BMP, PNG ou GIF, sprites empilés de haut en bas) en source assembleur\n"
         "68000.\n"
         "FICHIER est ouvert au démarrage comme par « Ouvrir »: en mode 16x16 si l'image\n"
         "a 16 pixels de large, en mode 32x32 sinon.\n"
         "\n"
         "Options:\n"
         "  -h, --help     affiche cette aide\n"
         "  --version      affiche la version\n"
         "\n"
         "Clavier: Ctrl+O ouvre, F1 affiche l'aide, Ctrl+Q quitte; Tab et Maj+Tab\n"
         "passent d'un contrôle à l'autre (un groupe d'options est un seul arrêt, les\n"
         "flèches y choisissent); Entrée ou Espace presse le bouton qui a le focus.\n"
         "\n"
         "Code de sortie: 0 réussi, 1 aucun affichage graphique, 2 mauvaise utilisation.\n"
         "Sans fenêtre, la même conversion: ky-convert --help.\n";
}

std::string appVersionText() {
  return "ky (Ky) " KY_VERSION "\n" + std::string(kLicenceNotice);
}

bool displayExpected(std::span<const std::string_view> args) {
  for (const std::string_view arg : args)
    if (arg == "-platform" || arg == "--platform") return true;
  return hasValue("QT_QPA_PLATFORM") || hasValue("DISPLAY") || hasValue("WAYLAND_DISPLAY");
}

}  // namespace ky
