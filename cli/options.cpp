#include "cli/options.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "cli/depfile.h"
#include "engine/header_text.h"
#include "engine/licence_notice.h"
#include "engine/quoting.h"
#include "engine/sprite_header.h"

#ifndef KY_VERSION
#define KY_VERSION "0.0.0"
#endif

namespace ky {
namespace {

enum class Option {
  Reverse,
  Size,
  Format,
  Masked,
  SizeLines,
  Name,
  SpriteName,
  Comment,
  Output,
  Colours,
  Strict,
  Jobs,
  Help,
  Version,
  Grid,
  Order,
  Frames,
  SkipEmpty,
  Columns,
  NameFromFile,
  Depfile,
  DepTarget,
  DepPhony,
  Watch,
  Radix,
  Syntax,
  Binary,
  Lang,
  Header,
  Shades,
  Snap,
  Preview,
  PreviewScale
};

// Our own parser rather than glibc's getopt_long: that one takes any unambiguous prefix of a long
// option (--mask for --masked) with no way to turn it off, keeps its place in global variables, and
// with opterr = 0 leaves the name of a faulty long option to be dug back out of argv for the French
// messages, which would cost about as much code as this table.
struct OptionSpec {
  std::string_view longName;
  std::string_view shortName;  // empty when none
  bool takesValue;
  Option option;
};

constexpr std::array kOptions{
    OptionSpec{"--reverse", "", false, Option::Reverse},
    OptionSpec{"--size", "", true, Option::Size},
    OptionSpec{"--format", "", true, Option::Format},
    OptionSpec{"--masked", "", false, Option::Masked},
    OptionSpec{"--size-lines", "", false, Option::SizeLines},
    OptionSpec{"--name", "", true, Option::Name},
    OptionSpec{"--sprite-name", "", true, Option::SpriteName},
    OptionSpec{"--comment", "", true, Option::Comment},
    OptionSpec{"--output", "-o", true, Option::Output},
    OptionSpec{"--colours", "", false, Option::Colours},
    // The spelling of US users and of other tools.
    OptionSpec{"--colors", "", false, Option::Colours},
    OptionSpec{"--strict", "", false, Option::Strict},
    OptionSpec{"--jobs", "-j", true, Option::Jobs},
    OptionSpec{"--name-from-file", "", false, Option::NameFromFile},
    // The compilers' spellings, which Makefiles already use.
    OptionSpec{"--depfile", "-M", true, Option::Depfile},
    OptionSpec{"--dep-target", "-MT", true, Option::DepTarget},
    OptionSpec{"--dep-phony", "-MP", false, Option::DepPhony},
    OptionSpec{"--watch", "", false, Option::Watch},
    OptionSpec{"--help", "-h", false, Option::Help},
    OptionSpec{"--version", "", false, Option::Version},
    OptionSpec{"--grid", "", false, Option::Grid},
    OptionSpec{"--order", "", true, Option::Order},
    OptionSpec{"--frames", "", true, Option::Frames},
    OptionSpec{"--skip-empty", "", false, Option::SkipEmpty},
    OptionSpec{"--columns", "", true, Option::Columns},
    OptionSpec{"--radix", "", true, Option::Radix},
    OptionSpec{"--syntax", "", true, Option::Syntax},
    OptionSpec{"--binary", "", false, Option::Binary},
    OptionSpec{"--lang", "", true, Option::Lang},
    OptionSpec{"--header", "", true, Option::Header},
    OptionSpec{"--shades", "", true, Option::Shades},
    OptionSpec{"--snap", "", true, Option::Snap},
    OptionSpec{"--preview", "", true, Option::Preview},
    OptionSpec{"--preview-scale", "", true, Option::PreviewScale},
};

const OptionSpec* findOption(std::string_view name) {
  for (const OptionSpec& entry : kOptions) {
    if (name == entry.longName || (!entry.shortName.empty() && name == entry.shortName))
      return &entry;
  }
  return nullptr;
}

// Every usage error ends on where to read how it is used.
CommandLine usageError(std::string message) {
  CommandLine result;
  result.action = CommandLine::Action::UsageError;
  result.error = std::move(message) + " (voir ky-convert --help)";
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
// from a real one (or the start of one), the nearest first.
std::string unknownOption(std::string_view name) {
  std::string message = "option inconnue: " + std::string(name);
  if (!name.starts_with("--") || name.size() < 4) return message;
  const OptionSpec* nearest = nullptr;
  std::size_t best = 3;
  for (const OptionSpec& entry : kOptions) {
    const std::size_t distance =
        entry.longName.starts_with(name) ? 1 : editDistance(name, entry.longName);
    if (distance < best) {
      best = distance;
      nearest = &entry;
    }
  }
  if (nearest == nullptr) return message;
  // Named by its first spelling: --colours, not --colors.
  const auto first = std::find_if(kOptions.begin(), kOptions.end(), [nearest](const OptionSpec& e) {
    return e.option == nearest->option;
  });
  return message + "; voulez-vous dire " + std::string(first->longName) + "?";
}

CommandLine action(CommandLine::Action a) {
  CommandLine result;
  result.action = a;
  return result;
}

// A finished command line that stops the parsing (a usage error, --help, --version); none to go on.
using Stop = std::optional<CommandLine>;

// What the arguments have said so far.
struct ParseState {
  CommandLine result;
  std::vector<std::string_view> pictures;
  std::string_view formatOption;  // the first option given that only a size accepts
  std::string_view size16Option;
  std::string_view forwardOnlyOption;  // the first option given that --reverse refuses
  bool reverse = false;
  bool sizeGiven = false;
  bool formatGiven = false;
  bool endOfOptions = false;
  bool outputDash = false;  // the last -o given is -o -
  bool columnsGiven = false;
  int columns = 1;
  std::string_view textOnlyOption;  // the first option given that only assembler text takes
  bool outputGiven = false;         // -o, even -o -
  bool binary = false;
  OutputKind language = OutputKind::Assembler;
};

// The options that only shape the text of the forward way.
bool forwardOnly(Option option) {
  switch (option) {
    case Option::SizeLines:
    case Option::Name:
    case Option::SpriteName:
    case Option::Comment:
    case Option::Colours:
    case Option::Strict:
    case Option::Grid:
    case Option::Order:
    case Option::Frames:
    case Option::SkipEmpty:
    case Option::NameFromFile:
    case Option::Depfile:
    case Option::DepTarget:
    case Option::DepPhony:
    case Option::Watch:
    case Option::Radix:
    case Option::Syntax:
    case Option::Lang:
    case Option::Header:
    case Option::Snap:
    case Option::Preview:
    case Option::PreviewScale:
      return true;
    default:
      return false;
  }
}

// An option argument as its name and the value written into it: --name=value, -oFILE.
struct SplitOption {
  std::string_view name;
  std::optional<std::string_view> inlineValue;
};

SplitOption splitOption(std::string_view arg) {
  if (arg.starts_with("--")) {
    if (const auto eq = arg.find('='); eq != std::string_view::npos)
      return {arg.substr(0, eq), arg.substr(eq + 1)};
  } else if (arg.size() > 2 && (arg[1] == 'o' || arg[1] == 'j')) {  // -oFILE, -jN
    return {arg.substr(0, 2), arg.substr(2)};
  }
  return {arg, std::nullopt};
}

// The option's value, inline or the next argument (which i then passes); none for a flag.
Stop takeValue(std::span<const std::string_view> args, std::size_t& i, const OptionSpec& entry,
               const SplitOption& option, std::string_view& value) {
  if (!entry.takesValue) {
    if (option.inlineValue)
      return usageError(std::string(option.name) + " n'accepte pas de valeur");
    return std::nullopt;
  }
  if (option.inlineValue) {
    value = *option.inlineValue;
  } else if (i + 1 < args.size()) {
    value = args[++i];
  } else {
    return usageError(std::string(option.name) + ": valeur manquante");
  }
  return std::nullopt;
}

// An option whose value is one of two words.
template <typename T>
struct Choice {
  std::string_view word;
  T value;
};

template <typename T>
Stop choose(T& field, std::string_view option, std::string_view value,
            const Choice<T> (&choices)[2]) {
  for (const Choice<T>& choice : choices) {
    if (value == choice.word) {
      field = choice.value;
      return std::nullopt;
    }
  }
  return usageError(std::string(option) + ": valeur invalide " + quoted(value) + " (" +
                    std::string(choices[0].word) + " ou " + std::string(choices[1].word) + ")");
}

constexpr Choice<SpriteSize> kSizes[] = {{"16", SpriteSize::Small}, {"32", SpriteSize::Large}};
constexpr Choice<TargetFormat> kFormats[] = {{"graphlib", TargetFormat::Graphlib},
                                             {"genlib", TargetFormat::Genlib}};
constexpr Choice<Syntax> kSyntaxes[] = {{"motorola", Syntax::Motorola}, {"gnu", Syntax::Gnu}};
constexpr Choice<OutputKind> kLanguages[] = {{"asm", OutputKind::Assembler}, {"c", OutputKind::C}};

// --radix: three words, hence not a Choice.
Stop applyRadix(Radix& radix, std::string_view value) {
  constexpr Choice<Radix> kRadixes[] = {
      {"bin", Radix::Binary}, {"hex", Radix::Hex}, {"dec", Radix::Decimal}};
  for (const Choice<Radix>& choice : kRadixes) {
    if (value == choice.word) {
      radix = choice.value;
      return std::nullopt;
    }
  }
  return usageError("--radix: valeur invalide " + quoted(value) + " (bin, hex ou dec)");
}

// More threads than this would only cost their start.
constexpr int kMaxJobs = 1024;

// -j, --jobs: a whole number of threads, 1 to kMaxJobs.
Stop applyJobs(ConvertOptions& options, std::string_view name, std::string_view value) {
  int jobs = 0;
  bool digits = !value.empty() && value.size() <= 4;
  for (const char c : value) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) jobs = 10 * jobs + (c - '0');
  }
  if (!digits || jobs < 1 || jobs > kMaxJobs) {
    return usageError(std::string(name) + ": valeur invalide " + quoted(value) + " (1 à " +
                      std::to_string(kMaxJobs) + ")");
  }
  options.jobs = jobs;
  return std::nullopt;
}

// --name, --sprite-name, --comment: texts that go into the header lines.
Stop applyText(ConvertSettings& settings, const OptionSpec& entry, std::string_view value) {
  if (const auto problem = headerTextProblem(value))
    return usageError(std::string(entry.longName) + ": " + *problem);
  if (entry.option == Option::Name) {
    settings.generalName = value;
  } else if (entry.option == Option::SpriteName) {
    settings.naming = NamingMode::PerSprite;
    settings.spriteNames.emplace_back(value);
  } else {
    settings.comment = value;
  }
  return std::nullopt;
}

// The option of a group that a table names for one of ours; the caller dispatched only the
// group's options here.
template <typename Sub, std::size_t N>
Sub subOption(Option option, const std::pair<Option, Sub> (&table)[N]) {
  for (const auto& [ours, sub] : table)
    if (ours == option) return sub;
  return table[0].second;
}

// --grid and its companions, --columns: their logic lives with the sheet options.
Stop applySheet(ParseState& state, const OptionSpec& entry, std::string_view name,
                std::string_view value) {
  constexpr std::pair<Option, SheetOption> kSheetOptions[] = {
      {Option::Grid, SheetOption::Grid},
      {Option::Order, SheetOption::Order},
      {Option::Frames, SheetOption::Frames},
      {Option::SkipEmpty, SheetOption::SkipEmpty},
      {Option::Columns, SheetOption::Columns}};
  if (entry.option == Option::Columns) state.columnsGiven = true;
  if (auto error = applySheetOption(state.result.options.sheet, state.columns,
                                    subOption(entry.option, kSheetOptions), name, value))
    return usageError(std::move(*error));
  return std::nullopt;
}

// The options for builds: names from the files, the dependency file, watching.
Stop applyBuildOption(ConvertOptions& options, const OptionSpec& entry, std::string_view name,
                      std::string_view value) {
  switch (entry.option) {
    case Option::NameFromFile:
      options.nameFromFile = true;
      break;
    case Option::Depfile:
      if (value.empty()) return usageError(std::string(name) + ": nom de fichier vide");
      options.depfile = std::string(value);
      break;
    case Option::DepTarget:
      if (value.empty()) return usageError(std::string(name) + ": cible vide");
      options.depTarget = std::string(value);
      break;
    case Option::DepPhony:
      options.depPhony = true;
      break;
    default:
      options.watch = true;
      break;
  }
  return std::nullopt;
}

// --shades, --snap, --preview and --preview-scale: their logic lives with the colour options.
Stop applyColour(ConvertOptions& options, const OptionSpec& entry, std::string_view name,
                 std::string_view value) {
  constexpr std::pair<Option, ColourOption> kColourOptions[] = {
      {Option::Shades, ColourOption::Shades},
      {Option::Snap, ColourOption::Snap},
      {Option::Preview, ColourOption::Preview},
      {Option::PreviewScale, ColourOption::PreviewScale}};
  if (auto error =
          applyColourOption(options.colour, subOption(entry.option, kColourOptions), name, value))
    return usageError(std::move(*error));
  return std::nullopt;
}

Stop applyOption(ParseState& state, const OptionSpec& entry, std::string_view name,
                 std::string_view value) {
  ConvertOptions& options = state.result.options;
  ConvertSettings& settings = options.settings;
  if (forwardOnly(entry.option) && state.forwardOnlyOption.empty())
    state.forwardOnlyOption = entry.longName;
  switch (entry.option) {
    case Option::Reverse:
      state.reverse = true;
      return std::nullopt;
    case Option::Size:
      state.sizeGiven = true;
      return choose(settings.size, "--size", value, kSizes);
    case Option::Format:
      state.formatGiven = true;
      if (state.formatOption.empty()) state.formatOption = "--format";
      return choose(settings.format, "--format", value, kFormats);
    case Option::SizeLines:
      settings.sizeLines = true;
      if (state.formatOption.empty()) state.formatOption = "--size-lines";
      return std::nullopt;
    case Option::Masked:
      settings.masked = true;
      if (state.size16Option.empty()) state.size16Option = "--masked";
      return std::nullopt;
    case Option::Name:
    case Option::SpriteName:
    case Option::Comment:
      return applyText(settings, entry, value);
    case Option::Output:
      if (value.empty()) return usageError(std::string(name) + ": nom de fichier vide");
      state.outputDash = value == "-";
      state.outputGiven = true;
      if (value == "-") {
        options.output.reset();
      } else {
        options.output = std::string(value);
      }
      return std::nullopt;
    case Option::Colours:
      options.colours = true;
      return std::nullopt;
    case Option::Strict:
      options.strict = true;
      return std::nullopt;
    case Option::Jobs:
      return applyJobs(options, name, value);
    case Option::Help:
      return action(CommandLine::Action::Help);
    case Option::Version:
      return action(CommandLine::Action::Version);
    case Option::Grid:
    case Option::Order:
    case Option::Frames:
    case Option::SkipEmpty:
    case Option::Columns:
      return applySheet(state, entry, name, value);
    case Option::NameFromFile:
    case Option::Depfile:
    case Option::DepTarget:
    case Option::DepPhony:
    case Option::Watch:
      return applyBuildOption(options, entry, name, value);
    case Option::Radix:
    case Option::Syntax:
      if (state.textOnlyOption.empty()) state.textOnlyOption = entry.longName;
      if (entry.option == Option::Radix) return applyRadix(settings.notation.radix, value);
      return choose(settings.notation.syntax, "--syntax", value, kSyntaxes);
    case Option::Binary:
      state.binary = true;
      return std::nullopt;
    case Option::Lang:
      return choose(state.language, "--lang", value, kLanguages);
    case Option::Header:
      if (value.empty()) return usageError("--header: nom de fichier vide");
      if (value == "-")
        return usageError("--header écrit dans un fichier, pas sur la sortie standard");
      options.header = std::string(value);
      return std::nullopt;
    case Option::Shades:
    case Option::Snap:
    case Option::Preview:
    case Option::PreviewScale:
      return applyColour(options, entry, name, value);
  }
  return std::nullopt;
}

// One argument, and its value when it is an option that takes one.
Stop takeArgument(ParseState& state, std::span<const std::string_view> args, std::size_t& i) {
  const std::string_view arg = args[i];
  if (state.endOfOptions || arg == "-" || !arg.starts_with('-')) {
    state.pictures.push_back(arg);
    return std::nullopt;
  }
  if (arg == "--") {
    state.endOfOptions = true;
    return std::nullopt;
  }
  const SplitOption option = splitOption(arg);
  const OptionSpec* entry = findOption(option.name);
  if (entry == nullptr) return usageError(unknownOption(option.name));
  std::string_view value;
  if (Stop stop = takeValue(args, i, *entry, option, value)) return stop;
  return applyOption(state, *entry, option.name, value);
}

// A layout option given for the other size; none when the size is left to the text.
Stop checkSize(const ParseState& state, std::optional<SpriteSize> size) {
  if (size == SpriteSize::Small && !state.formatOption.empty()) {
    return usageError(std::string(state.formatOption) + " ne s'applique qu'avec --size 32");
  }
  if (size == SpriteSize::Large && !state.size16Option.empty()) {
    return usageError(std::string(state.size16Option) + " ne s'applique qu'avec --size 16");
  }
  return std::nullopt;
}

// One picture, or with --reverse one text.
Stop checkOneInput(const ParseState& state) {
  if (state.pictures.empty()) {
    return usageError(state.reverse ? "aucun texte indiqué" : "aucune image indiquée");
  }
  if (state.pictures.size() > 1) {
    return usageError(
        std::string(state.reverse ? "un seul texte attendu" : "une seule image attendue") +
        ", mais aussi " + quoted(state.pictures[1]));
  }
  return std::nullopt;
}

// The layout options become what the text must fit; what they leave unset the text decides.
// --format alone means 32×32, so --masked beside it is for the other size.
CommandLine finishReverse(ParseState& state) {
  if (!state.forwardOnlyOption.empty()) {
    return usageError(std::string(state.forwardOnlyOption) + " ne s'applique pas avec --reverse");
  }
  const ConvertSettings& settings = state.result.options.settings;
  LayoutOptions layout;
  if (state.sizeGiven) layout.size = settings.size;
  if (state.formatGiven) layout.format = settings.format;
  if (!state.size16Option.empty()) layout.masked = true;
  std::optional<SpriteSize> size = layout.size;
  if (!size && layout.format) size = SpriteSize::Large;
  if (Stop stop = checkSize(state, size)) return std::move(*stop);
  // Raw bytes say nothing of their layout.
  if (state.binary && !size)
    return usageError(
        "--reverse --binary: indiquez --size 16 (et --masked) ou --size 32 (et --format)");
  if (Stop stop = checkOneInput(state)) return std::move(*stop);

  CommandLine result;
  result.action = CommandLine::Action::Reverse;
  result.reverse.text = state.pictures.front();
  result.reverse.output = state.result.options.output;
  result.reverse.standardOutputChosen = state.outputDash;
  result.reverse.layout = layout;
  result.reverse.jobs = state.result.options.jobs;
  result.reverse.columns = state.columns;
  result.reverse.binary = state.binary;
  result.reverse.shades = state.result.options.colour.matching.shades;
  return result;
}

// Several pictures, and the options that go with building: what each needs beside it.
Stop checkBuildOptions(const ParseState& state) {
  const ConvertOptions& options = state.result.options;
  if (state.pictures.empty()) return usageError("aucune image indiquée");
  if (std::count(state.pictures.begin(), state.pictures.end(), "-") > 1)
    return usageError("l'entrée standard (-) ne se lit qu'une fois: donnez-la une seule fois");
  const bool fromStandardInput =
      std::find(state.pictures.begin(), state.pictures.end(), "-") != state.pictures.end();
  if (options.colours && state.pictures.size() > 1)
    return usageError("--colours lit une seule image: lancez-le pour chacune");
  if (state.pictures.size() > 1 &&
      (!options.colour.matching.isStandard() || options.colour.preview.has_value()))
    return usageError(
        "--shades, --snap et --preview lisent une seule image: lancez ky-convert pour chacune");
  if (options.nameFromFile && options.settings.naming == NamingMode::PerSprite)
    return usageError(
        "--name-from-file et --sprite-name ne vont pas ensemble: gardez l'un des deux");
  if (options.nameFromFile && fromStandardInput)
    return usageError(
        "--name-from-file: l'entrée standard n'a pas de nom de fichier; donnez un fichier");
  if ((options.depTarget || options.depPhony) && !options.depfile)
    return usageError(std::string(options.depTarget ? "-MT" : "-MP") +
                      " ne s'applique qu'avec -M FICHIER: ajoutez-le");
  if (options.depfile && options.colours) return usageError("-M ne s'applique pas avec --colours");
  if (options.depfile && !options.output && !options.depTarget)
    return usageError("-M: pas de cible pour la règle: ajoutez -o FICHIER ou -MT CIBLE");
  if (options.depfile) {
    std::vector<std::string_view> names(state.pictures.begin(), state.pictures.end());
    names.push_back(options.depTarget ? *options.depTarget : *options.output);
    for (const std::string_view name : names) {
      if (const auto problem = makeNameProblem(name)) return usageError("-M: " + *problem);
    }
  }
  if (options.watch && options.colours)
    return usageError("--watch ne s'applique pas avec --colours");
  if (options.watch && !options.output)
    return usageError("--watch écrit dans un fichier: ajoutez -o FICHIER");
  if (options.watch && fromStandardInput)
    return usageError("--watch surveille des fichiers, pas l'entrée standard: donnez un fichier");
  return std::nullopt;
}

// --binary, --lang c and the options only one of them takes, settled into the notation.
Stop finishNotation(ParseState& state) {
  ConvertOptions& options = state.result.options;
  Notation& notation = options.settings.notation;
  if (state.binary && state.language == OutputKind::C)
    return usageError("--binary et --lang c s'excluent: choisissez l'un des deux");
  if (state.binary || state.language == OutputKind::C) {
    if (!state.textOnlyOption.empty()) {
      return usageError(std::string(state.textOnlyOption) + " ne s'applique pas avec " +
                        (state.binary ? "--binary" : "--lang c"));
    }
    notation.kind = state.binary ? OutputKind::Binary : OutputKind::C;
  }
  // Raw bytes on a terminal are noise, and in a pipe nobody asked for they are a surprise.
  if (state.binary && !state.outputGiven)
    return usageError(
        "--binary écrit des octets: indiquez -o FICHIER, ou -o - pour la sortie standard");
  if (options.header && notation.kind != OutputKind::C)
    return usageError("--header ne s'applique qu'avec --lang c");
  options.binaryToStandardOutput = state.binary && !options.output;
  return std::nullopt;
}

// The checks that need every option: a layout option given for the other size, the pictures.
CommandLine finish(ParseState& state) {
  if (state.reverse) return finishReverse(state);
  if (Stop stop = checkSize(state, state.result.options.settings.size)) return std::move(*stop);
  if (Stop stop = checkBuildOptions(state)) return std::move(*stop);
  if (state.result.options.sheet.grid && state.pictures.size() > 1)
    return usageError("--grid découpe une seule image: lancez-le pour chacune");
  if (state.columnsGiven) return usageError("--columns ne s'applique qu'avec --reverse");
  if (auto error = checkSheetOptions(state.result.options.sheet))
    return usageError(std::move(*error));
  if (auto error = checkColourOptions(state.result.options.colour, state.result.options.colours,
                                      state.result.options.output))
    return usageError(std::move(*error));
  state.result.options.sheet.sizeFromWidth = !state.sizeGiven && state.formatOption.empty();
  // The table is for reading on the terminal, not a file meant for the assembler.
  if (state.result.options.colours && state.result.options.output)
    return usageError(
        "--colours affiche son tableau sur la sortie standard, pas dans un fichier: retirez -o "
        "(ou redirigez la sortie avec >)");
  if (Stop stop = finishNotation(state)) return std::move(*stop);
  state.result.options.pictures.assign(state.pictures.begin(), state.pictures.end());
  return std::move(state.result);
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args) {
  ParseState state;
  state.result.action = CommandLine::Action::Convert;
  state.result.options.settings.generalName = "sprite";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (Stop stop = takeArgument(state, args, i)) return std::move(*stop);
  }
  return finish(state);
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
  return "Usage: ky-convert [OPTIONS] IMAGE...\n"
         "       ky-convert --reverse [--size 16|32] [--format graphlib|genlib] [--masked]\n"
         "                  [--binary] [-j N] [-o FICHIER] TEXTE\n"
         "Convertit une planche de sprites gray4 (bitmap Windows, PNG ou GIF, sprites\n"
         "empilés de haut en bas) en source assembleur 68000: le texte que « Créer » met\n"
         "dans la fenêtre de Ky. IMAGE (ou TEXTE) peut être - pour lire l'entrée standard.\n"
         "\n"
         "Options:\n"
         "  --reverse                 sens inverse: lit TEXTE, source assembleur dans une\n"
         "                            disposition de Ky (même écrite à la main), et écrit\n"
         "                            ses sprites en bitmap 8 bits, de haut en bas.\n"
         "                            --size, --format, --masked fixent la disposition,\n"
         "                            sinon le texte la donne. Lit aussi la syntaxe GNU\n"
         "                            et les tableaux C; avec --binary, des octets bruts,\n"
         "                            disposition donnée (--size et --format ou\n"
         "                            --masked), nombre de sprites tiré de la longueur.\n"
         "                            Transparent: magenta\n"
         "                            (255,0,255). Sans masque (16×16 non masqué, Genlib),\n"
         "                            blanc et transparent se confondent: tout est blanc.\n"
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
         "  --radix bin|hex|dec       chiffres des mots: binaire %… (défaut), hexadécimal\n"
         "                            $… ou décimal; mêmes lignes, mêmes étiquettes\n"
         "  --syntax motorola|gnu     motorola (défaut): dc.w, « ; », pour A68k et GNU as\n"
         "                            --mri; gnu: .word/.long, 0b…/0x…, « | », pour GNU as\n"
         "  --binary                  les mots en octets bruts (gros-boutistes), ceux que\n"
         "                            l'assembleur fait du texte, sans étiquette: avec\n"
         "                            -o FICHIER, ou -o - (jamais vers un terminal)\n"
         "  --lang asm|c              c: source C, un tableau const par étiquette (les\n"
         "                            lignes sans étiquette suivent le tableau du dessus;\n"
         "                            Graphlib: un tableau par plan de sprite nommé)\n"
         "  --header FICHIER.h        avec --lang c: les déclarations extern et le nombre\n"
         "                            de sprites\n"
         "  -o, --output FICHIER      écrit le texte (avec --reverse, le bitmap) dans\n"
         "                            FICHIER au lieu de la sortie standard; FICHIER\n"
         "                            n'est remplacé qu'une fois entièrement écrit.\n"
         "                            -o - écrit sur la sortie standard (sans -o, le\n"
         "                            bitmap n'est pas écrit sur un terminal)\n"
         "  --colours                 au lieu de convertir, liste les couleurs des pixels\n"
         "                            lus: nombre, classe, teinte proche, premier pixel\n"
         "                            (--colors de même)\n"
         "  --strict                  un avertissement est une erreur\n"
         "  -j, --jobs N              fils d'exécution (défaut: un par\n"
         "                            processeur, 8 au plus sous 128 Mio d'images)\n"
         "  --grid                    planche en grille: cellules de la taille des\n"
         "                            sprites, de gauche à droite puis de haut en bas;\n"
         "                            une cellule coupée par le bord est transparente\n"
         "                            au-delà\n"
         "  --order rows|columns      --grid: ordre des cellules (columns: de haut en bas\n"
         "                            puis de gauche à droite; défaut: rows)\n"
         "  --frames N                --grid: garde les N premières cellules\n"
         "  --skip-empty              --grid: laisse les cellules sans pixel visible, et\n"
         "                            les nomme sur une ligne\n"
         "  --columns N               --reverse: écrit les sprites en grille de N\n"
         "                            colonnes (défaut: 1), que --grid relit à\n"
         "                            l'identique\n"
         "  --name-from-file          nomme les sprites de chaque image d'après son\n"
         "                            fichier et leur numéro dans l'image (ships1, ships2,\n"
         "                            hero1)\n"
         "  -M, --depfile FICHIER     écrit dans FICHIER la règle make\n"
         "                            « CIBLE: IMAGE... » une fois la conversion réussie;\n"
         "                            CIBLE est le -o\n"
         "  -MT, --dep-target CIBLE   une autre cible pour la règle de -M\n"
         "  -MP, --dep-phony          une règle vide par image: make continue sans elle\n"
         "  --watch                   avec -o: convertit de nouveau à chaque\n"
         "                            enregistrement d'une image, une ligne par\n"
         "                            conversion sur la sortie d'erreur; Ctrl+C termine\n"
         "  --shades COULEURS         les quatre teintes de la planche au lieu des gris de\n"
         "                            Ky: quatre couleurs #RRGGBB (ou RRGGBB) séparées\n"
         "                            par des virgules, ou une palette .gpl (GIMP), .pal\n"
         "                            (JASC) ou .hex (une couleur par ligne); de la plus\n"
         "                            claire à la plus foncée (luma 0,299 R + 0,587 G +\n"
         "                            0,114 B): blanc, gris clair, gris foncé, noir.\n"
         "                            Toujours à l'identique; avec --reverse, les\n"
         "                            couleurs du bitmap\n"
         "  --snap N                  une couleur à N près (1 à 64) sur chaque composante\n"
         "                            d'une seule teinte est lue comme elle, et signalée\n"
         "                            sur une ligne; à N près de deux teintes, elle reste\n"
         "                            transparente et fait un avertissement\n"
         "  --preview FICHIER.png     écrit aussi une image PNG des sprites tels que lus,\n"
         "                            16 par rangée: agrandis, transparent en damier\n"
         "                            clair, pixels transparents proches d'une teinte en\n"
         "                            rouge (ou une couleur qu'aucune teinte n'a)\n"
         "  --preview-scale K         --preview: agrandissement (1 à 16, défaut: 4)\n"
         "  -h, --help                affiche cette aide\n"
         "  --version                 affiche la version\n"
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

std::string versionText() {
  return "ky-convert (Ky) " KY_VERSION "\n" + std::string(kLicenceNotice);
}

}  // namespace ky
