#include "options.h"

#include <algorithm>
#include <array>

#include "sprite_header.h"

#ifndef KY_VERSION
#define KY_VERSION "0.0.0"
#endif

namespace ky {
namespace {

enum class Option {
  Size,
  Format,
  Masked,
  SizeLines,
  Name,
  SpriteName,
  Comment,
  Output,
  Strict,
  Help,
  Version
};

struct OptionSpec {
  std::string_view longName;
  std::string_view shortName;  // empty when none
  bool takesValue;
  Option option;
};

constexpr std::array kOptions{
    OptionSpec{"--size", "", true, Option::Size},
    OptionSpec{"--format", "", true, Option::Format},
    OptionSpec{"--masked", "", false, Option::Masked},
    OptionSpec{"--size-lines", "", false, Option::SizeLines},
    OptionSpec{"--name", "", true, Option::Name},
    OptionSpec{"--sprite-name", "", true, Option::SpriteName},
    OptionSpec{"--comment", "", true, Option::Comment},
    OptionSpec{"--output", "-o", true, Option::Output},
    OptionSpec{"--strict", "", false, Option::Strict},
    OptionSpec{"--help", "-h", false, Option::Help},
    OptionSpec{"--version", "", false, Option::Version},
};

const OptionSpec* findOption(std::string_view name) {
  for (const OptionSpec& entry : kOptions) {
    if (name == entry.longName || (!entry.shortName.empty() && name == entry.shortName)) return &entry;
  }
  return nullptr;
}

std::string quoted(std::string_view text) { return "« " + std::string(text) + " »"; }

CommandLine usageError(std::string message) {
  CommandLine result;
  result.action = CommandLine::Action::UsageError;
  result.error = std::move(message);
  return result;
}

CommandLine action(CommandLine::Action a) {
  CommandLine result;
  result.action = a;
  return result;
}

// The window's single-line boxes cannot hold a line break; one here would split the label or
// comment line of every sprite.
bool hasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args) {
  CommandLine result;
  result.action = CommandLine::Action::Convert;
  ConvertOptions& options = result.options;
  ConvertSettings& settings = options.settings;
  settings.generalName = "sprite";

  std::vector<std::string_view> pictures;
  std::string_view formatOption;  // the first option given that only a size accepts
  std::string_view size16Option;
  bool endOfOptions = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (endOfOptions || arg == "-" || !arg.starts_with('-')) {
      pictures.push_back(arg);
      continue;
    }
    if (arg == "--") {
      endOfOptions = true;
      continue;
    }

    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    if (arg.starts_with("--")) {
      if (const auto eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        inlineValue = arg.substr(eq + 1);
      }
    } else if (arg.size() > 2 && arg[1] == 'o') {  // -oFILE
      name = arg.substr(0, 2);
      inlineValue = arg.substr(2);
    }

    const OptionSpec* entry = findOption(name);
    if (entry == nullptr) return usageError("option inconnue: " + std::string(name));

    std::string_view value;
    if (entry->takesValue) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return usageError(std::string(name) + ": valeur manquante");
      }
    } else if (inlineValue) {
      return usageError(std::string(name) + " n'accepte pas de valeur");
    }

    switch (entry->option) {
      case Option::Size:
        if (value == "16") {
          settings.size = SpriteSize::Small;
        } else if (value == "32") {
          settings.size = SpriteSize::Large;
        } else {
          return usageError("--size: valeur invalide " + quoted(value) + " (16 ou 32)");
        }
        break;
      case Option::Format:
        if (value == "graphlib") {
          settings.format = TargetFormat::Graphlib;
        } else if (value == "genlib") {
          settings.format = TargetFormat::Genlib;
        } else {
          return usageError("--format: valeur invalide " + quoted(value) + " (graphlib ou genlib)");
        }
        if (formatOption.empty()) formatOption = "--format";
        break;
      case Option::SizeLines:
        settings.sizeLines = true;
        if (formatOption.empty()) formatOption = "--size-lines";
        break;
      case Option::Masked:
        settings.masked = true;
        if (size16Option.empty()) size16Option = "--masked";
        break;
      case Option::Name:
      case Option::SpriteName:
      case Option::Comment:
        if (hasLineBreak(value)) {
          return usageError(std::string(entry->longName) + ": saut de ligne interdit");
        }
        if (entry->option == Option::Name) {
          settings.generalName = value;
        } else if (entry->option == Option::SpriteName) {
          settings.naming = NamingMode::PerSprite;
          settings.spriteNames.emplace_back(value);
        } else {
          settings.comment = value;
        }
        break;
      case Option::Output:
        if (value.empty()) return usageError(std::string(name) + ": nom de fichier vide");
        options.output = std::string(value);
        break;
      case Option::Strict:
        options.strict = true;
        break;
      case Option::Help:
        return action(CommandLine::Action::Help);
      case Option::Version:
        return action(CommandLine::Action::Version);
    }
  }

  if (settings.size == SpriteSize::Small && !formatOption.empty()) {
    return usageError(std::string(formatOption) + " ne s'applique qu'avec --size 32");
  }
  if (settings.size == SpriteSize::Large && !size16Option.empty()) {
    return usageError(std::string(size16Option) + " ne s'applique qu'avec --size 16");
  }
  if (pictures.empty()) return usageError("aucune image indiquée (voir ky-convert --help)");
  if (pictures.size() > 1) {
    return usageError("une seule image attendue, mais aussi " + quoted(pictures[1]));
  }
  options.picture = pictures.front();
  return result;
}

ConvertSettings settingsForSheet(const ConvertOptions& options, int count) {
  ConvertSettings settings = options.settings;
  if (settings.naming == NamingMode::PerSprite) {
    std::vector<std::string> names = defaultSpriteNames(settings.generalName, count);
    const std::size_t given = std::min(names.size(), settings.spriteNames.size());
    std::copy_n(settings.spriteNames.begin(), given, names.begin());
    settings.spriteNames = std::move(names);
  }
  return settings;
}

std::string helpText() {
  return "Usage: ky-convert [OPTIONS] IMAGE\n"
         "Convertit une planche de sprites gray4 (bitmap Windows, sprites empilés de haut\n"
         "en bas) en source assembleur 68000: le texte que « Créer » met dans la fenêtre\n"
         "de Ky. IMAGE peut être - pour lire l'entrée standard.\n"
         "\n"
         "Options:\n"
         "  --size 16|32              taille des sprites (défaut: 32)\n"
         "  --format graphlib|genlib  disposition 32×32 (défaut: graphlib)\n"
         "  --masked                  16×16: disposition masquée (défaut: non masquée)\n"
         "  --size-lines              32×32: une ligne de taille avant chaque sprite\n"
         "                            (« Taille »)\n"
         "  --name NOM                nom général (défaut: « sprite »; --name \"\" pour\n"
         "                            aucun)\n"
         "  --sprite-name NOM         nomme le sprite suivant, dans l'ordre; répétable;\n"
         "                            choisit le nommage par sprite. Les sprites au-delà\n"
         "                            du dernier nom donné prennent le nom général (ou\n"
         "                            « sprite » s'il est vide) suivi de leur numéro.\n"
         "  --comment TEXTE           commentaire (défaut: aucun)\n"
         "  -o, --output FICHIER      écrit le texte dans FICHIER au lieu de la sortie\n"
         "                            standard; FICHIER n'est remplacé qu'une fois le\n"
         "                            texte entièrement écrit\n"
         "  --strict                  un avertissement sur la planche est une erreur\n"
         "  -h, --help                affiche cette aide\n"
         "  --version                 affiche la version\n"
         "\n"
         "Le texte est en UTF-8, chaque ligne terminée par CR LF. Les avertissements sur\n"
         "la planche (largeur, hauteur) vont sur la sortie d'erreur.\n"
         "\n"
         "Code de sortie: 0 réussi, 1 image illisible ou refusée, écriture impossible ou\n"
         "avertissement avec --strict, 2 mauvaise utilisation.\n"
         "\n"
         "Exemple:\n"
         "  ky-convert --size 16 --masked --name ship ship.bmp -o ship.s\n";
}

// The layout of GNU programs' --version.
std::string versionText() {
  return "ky-convert (Ky) " KY_VERSION "\n"
         "Copyright (C) 2026 the Ky developers\n"
         "Licence MIT <https://opensource.org/licenses/MIT>.\n"
         "Ceci est un logiciel libre. Vous êtes libre de le modifier et de le\n"
         "redistribuer. Ce logiciel n'est accompagné d'ABSOLUMENT AUCUNE GARANTIE,\n"
         "dans les limites permises par la loi.\n";
}

}  // namespace ky
