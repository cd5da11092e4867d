#include "cli/command_line.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "cli/depfile.h"
#include "cli/option_table.h"
#include "engine/c_source.h"
#include "engine/licence_notice.h"
#include "engine/quoting.h"
#include "platform/path_names.h"

#ifndef KY_VERSION
#define KY_VERSION "0.0.0"
#endif

namespace ky {
namespace {

// Every usage error ends on where to read how it is used.
CommandLine usageError(std::string message) {
  CommandLine result;
  result.action = CommandLine::Action::UsageError;
  result.error = std::move(message) + " (voir ky-convert --help)";
  return result;
}

CommandLine action(CommandLine::Action a) {
  CommandLine result;
  result.action = a;
  return result;
}

// Letters to insert, remove or change to turn one word into the other.
std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// "option inconnue: --colurs; voulez-vous dire --colours?" for a long option a typing slip away
// from a real one (or the start of one), the nearest first, named by its long name.
std::string unknownOption(std::string_view name) {
  std::string message = "option inconnue: " + std::string(name);
  if (!name.starts_with("--") || name.size() < 4) return message;
  const OptionRow* nearest = nullptr;
  std::size_t best = 3;
  for (const OptionRow& row : optionTable()) {
    for (const std::string_view spelling : {row.longName, row.alias}) {
      if (spelling.empty()) continue;
      const std::size_t distance = spelling.starts_with(name) ? 1 : editDistance(name, spelling);
      if (distance < best) {
        best = distance;
        nearest = &row;
      }
    }
  }
  if (nearest == nullptr) return message;
  return message + "; voulez-vous dire " + std::string(nearest->longName) + "?";
}

// An option argument as its name and the value written into it: --name=value, -oFILE.
struct SplitOption {
  std::string_view name;
  std::optional<std::string_view> inlineValue;
};

// A short option takes its value glued on (-jN) when no longer short name starts like it: -M
// does not, beside -MT and -MP.
bool gluesValue(const OptionRow& row) {
  if (row.shortName.size() != 2 || row.kind == ValueKind::Flag) return false;
  return std::none_of(optionTable().begin(), optionTable().end(), [&row](const OptionRow& other) {
    return other.shortName.size() > 2 && other.shortName.starts_with(row.shortName);
  });
}

SplitOption splitOption(std::string_view arg) {
  if (arg.starts_with("--")) {
    if (const auto eq = arg.find('='); eq != std::string_view::npos)
      return {arg.substr(0, eq), arg.substr(eq + 1)};
  } else if (arg.size() > 2 && findOption(arg) == nullptr) {
    if (const OptionRow* row = findOption(arg.substr(0, 2)); row != nullptr && gluesValue(*row))
      return {arg.substr(0, 2), arg.substr(2)};
  }
  return {arg, std::nullopt};
}

// What the arguments have said so far.
struct ParseState {
  GivenOptions given;
  std::vector<const OptionRow*> rows;  // each option given, in order
  std::vector<std::string_view> inputs;
  bool endOfOptions = false;
};

// One argument, and its value when it is an option that takes one; a finished command line when
// it ends the parse (a usage error, --help, --version).
std::optional<CommandLine> takeArgument(ParseState& state, std::span<const std::string_view> args,
                                        std::size_t& i) {
  const std::string_view arg = args[i];
  if (state.endOfOptions || arg == "-" || !arg.starts_with('-')) {
    state.inputs.push_back(arg);
    return std::nullopt;
  }
  if (arg == "--") {
    state.endOfOptions = true;
    return std::nullopt;
  }
  const SplitOption option = splitOption(arg);
  const OptionRow* row = findOption(option.name);
  if (row == nullptr) return usageError(unknownOption(option.name));
  std::string_view value;
  if (row->kind == ValueKind::Flag) {
    if (option.inlineValue)
      return usageError(std::string(option.name) + " n'accepte pas de valeur: écrivez " +
                        std::string(option.name) + " seul");
  } else if (option.inlineValue) {
    value = *option.inlineValue;
  } else if (i + 1 < args.size()) {
    value = args[++i];
  } else {
    return usageError(std::string(option.name) + ": valeur manquante");
  }
  if (auto error = applyValue(state.given, *row, option.name, value))
    return usageError(std::move(*error));
  if (state.given.help) return action(CommandLine::Action::Help);
  if (state.given.version) return action(CommandLine::Action::Version);
  state.rows.push_back(row);
  return std::nullopt;
}

// The layout options become what the text must fit; what they leave unset the text decides.
// --format alone means 32×32, so --masked beside it is for the other size.
CommandLine finishReverse(const ParseState& state) {
  const GivenOptions& given = state.given;
  const ConvertSettings& settings = given.convert.settings;
  LayoutOptions layout;
  if (given.sizeGiven) layout.size = settings.size;
  if (given.formatGiven) layout.format = settings.format;
  if (settings.masked) layout.masked = true;
  std::optional<SpriteSize> size = layout.size;
  if (!size && layout.format) size = SpriteSize::Large;
  if (auto error = misfit(given, state.rows, size)) return usageError(std::move(*error));
  // Raw bytes say nothing of their layout.
  if (given.binary && !size)
    return usageError(
        "--reverse --binary: indiquez --size 16 (et --masked) ou --size 32 (et --format)");
  if (state.inputs.empty()) return usageError("aucun texte indiqué");
  if (state.inputs.size() > 1)
    return usageError("un seul texte attendu, mais aussi " + quoted(state.inputs[1]));

  CommandLine result;
  result.action = CommandLine::Action::Reverse;
  result.reverse.text = state.inputs.front();
  result.reverse.output = given.convert.output;
  result.reverse.standardOutputChosen = given.outputDash;
  result.reverse.layout = layout;
  result.reverse.jobs = given.convert.jobs;
  result.reverse.columns = given.columns;
  result.reverse.binary = given.binary;
  result.reverse.shades = given.convert.colour.matching.shades;
  result.reverse.shadesFile = given.convert.shadesFile;
  return result;
}

// What the options ask of the pictures and of each other beyond what the table says.
std::optional<std::string> forwardProblem(const ParseState& state) {
  const GivenOptions& given = state.given;
  const ConvertOptions& options = given.convert;
  const std::vector<std::string_view>& pictures = state.inputs;
  if (pictures.empty()) return "aucune image indiquée";
  const auto dashes = std::count(pictures.begin(), pictures.end(), "-");
  if (dashes > 1) return "l'entrée standard (-) ne se lit qu'une fois: donnez-la une seule fois";
  if (options.nameFromFile && dashes > 0)
    return "--name-from-file: l'entrée standard n'a pas de nom de fichier; donnez un fichier";
  if (options.depfile && !options.output && !options.depTarget)
    return "-M: pas de cible pour la règle: ajoutez -o FICHIER ou -MT CIBLE";
  // The files the rule names are checked with the run's files, @files and palette included.
  if (options.depfile) {
    if (const auto problem =
            makeNameProblem(options.depTarget ? *options.depTarget : *options.output))
      return "-M: " + *problem;
  }
  if (options.watch && dashes > 0)
    return "--watch surveille des fichiers, pas l'entrée standard: donnez un fichier";
  if (options.colour.preview && options.colour.preview == options.output)
    return "--preview et -o nomment le même fichier " + quoted(*options.output) +
           ": l'aperçu et le texte y prendraient la place l'un de l'autre; indiquez à --preview "
           "un autre fichier";
  // The table is for reading on the terminal, not a file meant for the assembler.
  if (options.colours && options.output)
    return "--colours affiche son tableau sur la sortie standard, pas dans un fichier: retirez -o "
           "(ou redirigez la sortie avec >)";
  // Raw bytes on a terminal are noise, and in a pipe nobody asked for they are a surprise.
  if (options.header) {
    if (auto problem = cIncludeProblem(platform::nameOf(*options.header))) return problem;
  }
  if (given.binary && !given.outputGiven)
    return "--binary écrit des octets: indiquez -o FICHIER, ou -o - si la sortie standard va "
           "dans un fichier ou un tube";
  return std::nullopt;
}

CommandLine finish(ParseState& state) {
  if (state.given.reverse) return finishReverse(state);
  GivenOptions& given = state.given;
  ConvertOptions& options = given.convert;
  if (given.binary && given.language == OutputKind::C)
    return usageError("--binary et --lang c s'excluent: choisissez l'un des deux");
  if (auto error = misfit(given, state.rows, options.settings.size))
    return usageError(std::move(*error));
  if (auto error = forwardProblem(state)) return usageError(std::move(*error));
  if (given.binary) options.settings.notation.kind = OutputKind::Binary;
  if (given.language == OutputKind::C) options.settings.notation.kind = OutputKind::C;
  options.binaryToStandardOutput = given.binary && !options.output;
  options.sheet.sizeFromWidth =
      !given.sizeGiven && !given.formatGiven && !options.settings.sizeLines;
  options.pictures.assign(state.inputs.begin(), state.inputs.end());
  CommandLine result;
  result.action = CommandLine::Action::Convert;
  result.options = std::move(options);
  return result;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args) {
  ParseState state;
  state.given.convert.settings.generalName = "sprite";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (auto stop = takeArgument(state, args, i)) return std::move(*stop);
  }
  return finish(state);
}

std::string versionText() {
  return "ky-convert (Ky) " KY_VERSION "\n" + std::string(kLicenceNotice);
}

std::string helpText() {
  return "Usage: ky-convert [OPTIONS] IMAGE...\n" + reverseUsage() +
         "Convertit une planche de sprites en quatre gris (bitmap Windows, PNG ou GIF,\n"
         "sprites empilés de haut en bas) en source assembleur 68000: le texte que\n"
         "« Créer » met dans la fenêtre de Ky. IMAGE (ou TEXTE) peut être - pour lire\n"
         "l'entrée standard.\n"
         "\n"
         "Options:\n" +
         helpOptions() +
         "\n"
         "Le texte est en UTF-8, chaque ligne terminée par CR LF. Les avertissements vont\n"
         "sur la sortie d'erreur et ne changent pas le texte: planche plus large que les\n"
         "sprites ou hauteur qui n'en est pas un multiple; pixels transparents d'une\n"
         "couleur à 24 près (sur chaque composante) d'une des quatre teintes, ou d'une\n"
         "teinte pas tout à fait opaque (dix couleurs au plus, les plus fréquentes\n"
         "d'abord); aucun pixel visible; --sprite-name au-delà du dernier sprite; nom\n"
         "avec une espace, « ; », « , », « : » ou un guillemet; même étiquette deux fois.\n"
         "\n"
         "Sans --size (ni --format, --size-lines), une image de 16 pixels de large est\n"
         "lue en 16×16; en 32×32, une image d'au plus 16 pixels de large est signalée.\n"
         "Plusieurs IMAGE forment une seule planche, empilées dans l'ordre donné, chacune\n"
         "commençant un nouveau sprite. @FICHIER lit options et images dans FICHIER, une\n"
         "par ligne (ou une option et sa valeur), « # » pour un commentaire.\n"
         "\n"
         "Code de sortie: 0 réussi, 1 image ou texte illisible ou refusé, écriture\n"
         "impossible ou avertissement avec --strict, 2 mauvaise utilisation.\n"
         "\n"
         "Exemples:\n"
         "  ky-convert --size 16 --masked --name ship sheet16.bmp -o ship.s\n"
         "  ky-convert --reverse ship.s -o ship.bmp\n"
         "  ky-convert --reverse --columns 3 ship.s -o grid.bmp\n"
         "  ky-convert --size 16 --masked --grid --skip-empty grid.bmp -o grid.s\n"
         "  ky-convert --size 16 --name-from-file sheet16.bmp ship.bmp -o both.s\n"
         "  ky-convert --size 16 sheet16.png -o sheet16.s -M sheet16.d -MP\n"
         "  ky-convert --syntax gnu --radix hex --name ship sheet16.bmp -o ship-gnu.s\n"
         "  ky-convert --binary --size 16 --masked sheet16.bmp -o ship.bin\n"
         "  ky-convert --lang c --header ship.h --name ship sheet16.bmp -o ship.c\n"
         "  ky-convert --reverse --binary --size 16 --masked ship.bin -o ship-bin.bmp\n"
         "  ky-convert --size 16 --snap 8 --preview vu.png sheet16.bmp -o snap.s\n"
         "  ky-convert --reverse --shades '#E0F8D0,#88C070,#346856,#081820' ship.s\n"
         "             -o green.bmp\n";
}

}  // namespace ky
