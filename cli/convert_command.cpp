#include "cli/convert_command.h"

#include <algorithm>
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
#include "picture/colours/shaded_picture.h"
#include "picture/files/picture_reader.h"
#include "picture/model/picture_error.h"
#include "picture/preview/sheet_preview.h"
#include "platform/file_calls.h"

namespace ky {
namespace {

// --colours: the census as a table instead of the text; a grid's over all its cells.
int printColours(const Picture& picture, SpriteSize size, const GridSource* grid,
                 const ColourMatching& matching) {
  try {
    const int columns = grid == nullptr ? std::min(picture.width(), edge(size)) : picture.width();
    ColourCensus census = takeCensus(picture, size, columns, matching);
    if (grid != nullptr) numberByGrid(census, *grid);
    writeAll(platform::kStandardOutputFd, censusTable(census, matching));
  } catch (const IoError& e) {
    complain(kStandardOutput, e.what());
    return kExitBadInput;
  }
  return kExitOk;
}

Picture readPicture(const std::string& path, const ConvertOptions& options, TaskPool& pool) {
  DecodeOptions decoding{pool.threads()};
  decoding.pool = &pool;
  // A grid reads every column; a column of sprites only the first ones, which keeps memory low.
  if (options.sheet.grid) decoding.columns = INT_MAX;
  if (path == "-") return readPictureDescriptor(platform::kStandardInputFd, decoding);
  return readPictureFile(path, decoding);
}

// Every picture of the run, in order; none when one fails, which is told.
std::optional<std::vector<StackPart>> readParts(const ConvertOptions& options, TaskPool& pool) {
  std::vector<StackPart> parts;
  for (const std::string& path : options.pictures) {
    StackPart part;
    part.path = path;
    part.subject = path == "-" ? std::string(kStandardInput) : path;
    try {
      part.picture = readPicture(path, options, pool);
    } catch (const PictureError& e) {
      complain(part.subject, e.what());
      return std::nullopt;
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

// Each sprite's top-left pixel in the picture, as the conversion reads them.
std::vector<SpriteOrigin> spriteOrigins(const GridSource* grid, int count, SpriteSize size) {
  std::vector<SpriteOrigin> origins;
  if (grid == nullptr) {
    for (int n = 0; n < count; ++n) origins.push_back({0, n * edge(size)});
    return origins;
  }
  for (const int cell : grid->kept()) origins.push_back({grid->cellX(cell), grid->cellY(cell)});
  return origins;
}

// --preview: the sprites as read, written whole or not at all, as -o is.
bool writePreview(const ConvertOptions& options, std::string_view subject, const Picture& picture,
                  const GridSource* grid, int count, SpriteSize size) {
  const ColourMatching& matching = options.colour.matching;
  const ShadedPicture shaded(picture, matching);
  const std::vector<SpriteOrigin> origins = spriteOrigins(grid, count, size);
  const int scale = options.colour.previewScale.value_or(kDefaultPreviewScale);
  return deliverResult(options.colour.preview, subject,
                       "mémoire insuffisante pour l'aperçu, réessayez avec --preview-scale plus "
                       "petit",
                       [&](TextSink& sink) {
                         writeSheetPreview(shaded, matching.shades, origins, size, scale, sink);
                       });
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
                   std::size_t warnings, const std::string& subject, TaskPool& pool) {
  RunOutcome outcome;
  outcome.warnings = warnings;
  const ConvertSettings settings = settingsForSheet(options, count);
  const auto produce = [&](TextSink& sink) {
    convertSheet(source, count, settings, ConversionThreads{pool.threads(), 0, &pool}, sink);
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

// One picture read its own way: cut into a grid of cells, in the user's shades or snapped, or
// with a preview beside the text.
RunOutcome convertSingle(ConvertOptions options, const StackPart& part, TaskPool& pool) {
  const Picture& picture = part.picture;
  const std::string& subject = part.subject;
  const SpriteSize size = options.settings.size;
  const ColourMatching& matching = options.colour.matching;
  // Ky's own exact grays are read straight from the picture's palette entries.
  std::optional<ShadedPicture> shaded;
  if (!matching.isStandard()) shaded.emplace(picture, matching);
  const PixelSource& read = shaded ? static_cast<const PixelSource&>(*shaded) : picture;
  std::optional<GridSource> grid;
  std::vector<int> skipped;
  if (options.sheet.grid) grid = cutGrid(read, size, options.sheet, skipped);
  const PixelSource& source = grid ? static_cast<const PixelSource&>(*grid) : read;
  if (options.colours) return {printColours(picture, size, grid ? &*grid : nullptr, matching)};
  if (grid && grid->kept().empty()) {
    complain(subject,
             "aucune cellule de la grille n'a de pixel visible, rien à convertir; vérifiez les "
             "couleurs avec --colours");
    return {};
  }
  const int count = countSprites(source, size);
  if (options.nameFromFile) {
    options.settings.naming = NamingMode::PerSprite;
    options.settings.spriteNames.clear();
    for (int n = 1; n <= count; ++n)
      options.settings.spriteNames.push_back(labelStem(part.path) + std::to_string(n));
  }
  // The report's warnings first, one line each, then the others.
  std::vector<std::string> lines =
      grid ? gridWarnings(picture, size) : validateSheet(picture, size, count).warnings;
  if (auto line = narrowSheetWarning(picture.width(), size)) lines.push_back(std::move(*line));
  std::vector<std::string> others;
  std::vector<std::string> snapped;
  if (grid || !matching.isStandard()) {
    const int columns = grid ? picture.width() : std::min(picture.width(), edge(size));
    ColourCensus census = warningCensus(picture, size, columns, matching);
    if (grid) numberByGrid(census, *grid);
    others = conversionWarnings(census, options, count);
    snapped = snapLines(census, matching);
  } else {
    others = conversionWarnings(picture, options, count);
  }
  for (std::string& line : others) lines.push_back(std::move(line));
  std::vector<PartMessage> warnings;
  for (std::string& line : lines) warnings.push_back({subject, std::move(line)});
  if (options.strict && !warnings.empty()) {
    tell(warnings, true);
    return {};
  }
  if (!skipped.empty()) complain(subject, skippedLine(skipped));
  for (const std::string& line : snapped) complain(subject, line);
  tell(warnings, false);
  if (options.colour.preview &&
      !writePreview(options, subject, picture, grid ? &*grid : nullptr, count, size))
    return {};
  return deliver(options, source, count, warnings.size(), subject, pool);
}

}  // namespace

RunOutcome convertOnce(const ConvertOptions& given) {
  // One set of threads for decoding and converting, each taking as many as its work pays for.
  TaskPool pool(jobThreads(given.jobs));
  std::optional<std::vector<StackPart>> parts = readParts(given, pool);
  if (!parts) return {};

  ConvertOptions options = given;
  // The size follows one picture's width when no option fixed it.
  if (parts->size() == 1) {
    options.settings.size =
        sheetSize(options.sheet, options.settings.size, parts->front().picture.width());
  }
  const SpriteSize size = options.settings.size;
  for (StackPart& part : *parts) part.count = countSprites(part.picture, size);
  const bool ownWay = options.sheet.grid || !options.colour.matching.isStandard() ||
                      options.colour.preview.has_value();
  if (parts->size() == 1 && (ownWay || options.colours))
    return convertSingle(options, parts->front(), pool);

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
  return deliver(options, stack.source(), count, warnings.size(), subject, pool);
}

int runConvert(const ConvertOptions& options) {
  if (options.binaryToStandardOutput && platform::isTerminal(platform::kStandardOutputFd)) {
    complain(kStandardOutput,
             "--binary n'écrit pas sur un terminal: redirigez la sortie ou "
             "indiquez -o FICHIER");
    return kExitUsage;
  }
  if (options.watch) return runWatch(options);
  return convertOnce(options).status;
}

}  // namespace ky
