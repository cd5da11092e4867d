#include "cli/convert_command.h"

#include <unistd.h>

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/conversion_warnings.h"
#include "cli/depfile.h"
#include "cli/diagnostics.h"
#include "cli/grid_sheet.h"
#include "cli/job_threads.h"
#include "cli/output_file.h"
#include "cli/picture_stack.h"
#include "cli/strict_error.h"
#include "cli/watch.h"
#include "engine/c_source.h"
#include "engine/conversion.h"
#include "engine/sprite_sheet.h"
#include "picture/colours/colour_census.h"
#include "picture/colours/diagnostic_text.h"
#include "picture/files/picture_reader.h"
#include "picture/model/picture_error.h"

namespace ky {
namespace {

// --colours: the census as a table instead of the text; a grid's over all its cells.
int printColours(const Picture& picture, SpriteSize size, const GridSource* grid) {
  try {
    ColourCensus census =
        grid == nullptr ? takeCensus(picture, size) : takeCensus(picture, size, picture.width());
    if (grid != nullptr) numberByGrid(census, *grid);
    writeAll(STDOUT_FILENO, censusTable(census));
  } catch (const IoError& e) {
    complain(kStandardOutput, e.what());
    return kExitBadInput;
  }
  return kExitOk;
}

Picture readPicture(const std::string& path, const ConvertOptions& options, int threads) {
  DecodeOptions decoding{threads};
  // A grid reads every column; a column of sprites only the first ones, which keeps memory low.
  if (options.sheet.grid) decoding.columns = INT_MAX;
  if (path == "-") return readPictureDescriptor(STDIN_FILENO, decoding);
  return readPictureFile(path, decoding);
}

// Every picture of the run, in order; none when one fails, which is told.
std::optional<std::vector<StackPart>> readParts(const ConvertOptions& options, int threads) {
  std::vector<StackPart> parts;
  for (const std::string& path : options.pictures) {
    StackPart part;
    part.path = path;
    part.subject = path == "-" ? std::string(kStandardInput) : path;
    try {
      part.picture = readPicture(path, options, threads);
    } catch (const PictureError& e) {
      complain(part.subject, e.what());
      return std::nullopt;
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

// The warnings told, or under --strict the errors they become (then false).
bool tell(const std::vector<PartMessage>& warnings, bool strict) {
  if (strict && !warnings.empty()) {
    for (const PartMessage& warning : warnings) {
      for (const std::string& line : strictErrorLines({warning.line}))
        complain(warning.subject, line);
    }
    return false;
  }
  for (const PartMessage& warning : warnings) complain(warning.subject, warning.line);
  return true;
}

// The text of source, streamed out as it is made (holding all of it would cost as much as making
// it), then the C declarations and the dependency file.
RunOutcome deliver(const ConvertOptions& options, const PixelSource& source, int count,
                   std::size_t warnings, const std::string& subject, int threads) {
  RunOutcome outcome;
  outcome.warnings = warnings;
  const ConvertSettings settings = settingsForSheet(options, count);
  const auto produce = [&](TextSink& sink) {
    convertSheet(source, count, settings, ConversionThreads{threads}, sink);
  };
  constexpr std::string_view kOutOfMemory = "mémoire insuffisante, réessayez avec moins de sprites";
  if (!deliverResult(options.output, subject, kOutOfMemory, produce)) return outcome;
  if (options.header) {
    const std::string header = cHeaderText(settings, count, *options.header);
    const auto declarations = [&](TextSink& sink) { sink.write(header); };
    if (!deliverResult(options.header, subject, kOutOfMemory, declarations)) return outcome;
  }
  if (options.depfile && !deliverDepfile(options)) return outcome;
  outcome.status = kExitOk;
  outcome.sprites = count;
  return outcome;
}

// One picture cut into a grid of cells, read as a column of them.
RunOutcome convertGrid(const ConvertOptions& options, const StackPart& part, int threads) {
  const Picture& picture = part.picture;
  const SpriteSize size = options.settings.size;
  std::vector<int> skipped;
  const GridSource grid = cutGrid(picture, size, options.sheet, skipped);
  if (options.colours) return {printColours(picture, size, &grid)};
  if (grid.kept().empty()) {
    complain(part.subject,
             "aucune cellule de la grille n'a de pixel visible, rien à convertir; vérifiez les "
             "couleurs avec --colours");
    return {};
  }
  const int count = countSprites(grid, size);
  std::vector<PartMessage> warnings;
  for (std::string& line : gridWarnings(picture, size)) warnings.push_back({part.subject, line});
  if (auto line = narrowSheetWarning(picture.width(), size))
    warnings.push_back({part.subject, std::move(*line)});
  ColourCensus census = warningCensus(picture, size, picture.width());
  numberByGrid(census, grid);
  for (std::string& line : conversionWarnings(census, options, count))
    warnings.push_back({part.subject, std::move(line)});
  if (!tell(warnings, options.strict)) return {};
  if (!skipped.empty()) complain(part.subject, skippedLine(skipped));
  return deliver(options, grid, count, warnings.size(), part.subject, threads);
}

}  // namespace

RunOutcome convertOnce(const ConvertOptions& given) {
  const int threads = jobThreads(given.jobs);
  std::optional<std::vector<StackPart>> parts = readParts(given, threads);
  if (!parts) return {};

  ConvertOptions options = given;
  // The size follows one picture's width when no option fixed it.
  if (parts->size() == 1) {
    options.settings.size =
        sheetSize(options.sheet, options.settings.size, parts->front().picture.width());
  }
  const SpriteSize size = options.settings.size;
  for (StackPart& part : *parts) part.count = countSprites(part.picture, size);
  if (options.sheet.grid) return convertGrid(options, parts->front(), threads);
  if (options.colours) return {printColours(parts->front().picture, size, nullptr)};

  const PictureStack stack(std::move(*parts), size);
  if (options.nameFromFile) {
    FileNames named = namesFromFiles(stack);
    for (const PartMessage& clash : named.clashes) complain(clash.subject, clash.line);
    if (!named.clashes.empty()) return {};
    options.settings.naming = NamingMode::PerSprite;
    options.settings.spriteNames = std::move(named.names);
  }
  const int count = stack.count();
  // The report's warnings first, one line each, then the others.
  std::vector<PartMessage> warnings = stackWarnings(stack, options);
  if (stack.parts().size() == 1) {
    const StackPart& only = stack.parts().front();
    if (auto line = narrowSheetWarning(only.picture.width(), size)) {
      const std::size_t afterReport = validateSheet(only.picture, size, count).warnings.size();
      warnings.insert(warnings.begin() + static_cast<std::ptrdiff_t>(afterReport),
                      {only.subject, std::move(*line)});
    }
  }
  if (!tell(warnings, options.strict)) return {};
  // Out of memory is about the pictures as a whole.
  std::string subject;
  for (const StackPart& part : stack.parts())
    subject += (subject.empty() ? "" : ", ") + part.subject;
  return deliver(options, stack.source(), count, warnings.size(), subject, threads);
}

int runConvert(const ConvertOptions& options) {
  if (options.binaryToStandardOutput && ::isatty(STDOUT_FILENO) == 1) {
    complain(kStandardOutput,
             "--binary n'écrit pas sur un terminal: redirigez la sortie ou "
             "indiquez -o FICHIER");
    return kExitUsage;
  }
  if (options.watch) return runWatch(options);
  return convertOnce(options).status;
}

}  // namespace ky
