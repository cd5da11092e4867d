#include "cli/convert_command.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/conversion_warnings.h"
#include "cli/diagnostics.h"
#include "cli/grid_sheet.h"
#include "cli/job_threads.h"
#include "cli/output_file.h"
#include "cli/strict_error.h"
#include "engine/conversion.h"
#include "engine/sprite_sheet.h"
#include "picture/colours/colour_census.h"
#include "picture/colours/diagnostic_text.h"
#include "picture/colours/shaded_picture.h"
#include "picture/files/picture_reader.h"
#include "picture/model/picture_error.h"
#include "picture/preview/sheet_preview.h"

namespace ky {
namespace {

// --colours: the census as a table instead of the text; a grid's over all its cells.
int printColours(const Picture& picture, SpriteSize size, const GridSource* grid,
                 const ColourMatching& matching) {
  try {
    const int columns = grid == nullptr ? std::min(picture.width(), edge(size)) : picture.width();
    ColourCensus census = takeCensus(picture, size, columns, matching);
    if (grid != nullptr) numberByGrid(census, *grid);
    writeAll(STDOUT_FILENO, censusTable(census, matching));
  } catch (const IoError& e) {
    complain(kStandardOutput, e.what());
    return kExitBadInput;
  }
  return kExitOk;
}

Picture readPicture(const ConvertOptions& options, int threads) {
  DecodeOptions decoding{threads};
  // A grid reads every column; a column of sprites only the first ones, which keeps memory low.
  if (options.sheet.grid) decoding.columns = INT_MAX;
  if (options.picture == "-") return readPictureDescriptor(STDIN_FILENO, decoding);
  return readPictureFile(options.picture, decoding);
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

}  // namespace

int runConvert(const ConvertOptions& given) {
  ConvertOptions options = given;
  const std::string_view subject = options.picture == "-" ? kStandardInput : options.picture;
  const int threads = jobThreads(options.jobs);

  Picture picture;
  try {
    picture = readPicture(options, threads);
  } catch (const PictureError& e) {
    complain(subject, e.what());
    return kExitBadInput;
  }

  const SpriteSize size = sheetSize(options.sheet, options.settings.size, picture.width());
  options.settings.size = size;
  const ColourMatching& matching = options.colour.matching;
  // Ky's own exact grays are read straight from the picture's palette entries.
  std::optional<ShadedPicture> shaded;
  if (!matching.isStandard()) shaded.emplace(picture, matching);
  const PixelSource& read = shaded ? static_cast<const PixelSource&>(*shaded) : picture;
  std::optional<GridSource> grid;
  std::vector<int> skipped;
  if (options.sheet.grid) grid = cutGrid(read, size, options.sheet, skipped);
  const PixelSource& source = grid ? static_cast<const PixelSource&>(*grid) : read;
  if (options.colours) return printColours(picture, size, grid ? &*grid : nullptr, matching);
  if (grid && grid->kept().empty()) {
    complain(subject,
             "aucune cellule de la grille n'a de pixel visible, rien à convertir; vérifiez les "
             "couleurs avec --colours");
    return kExitBadInput;
  }
  const int count = countSprites(source, size);
  // The report's warnings first, one line each, then the others.
  std::vector<std::string> warnings =
      grid ? gridWarnings(picture, size) : validateSheet(picture, size, count).warnings;
  if (auto line = narrowSheetWarning(picture.width(), size)) warnings.push_back(std::move(*line));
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
  for (std::string& line : others) warnings.push_back(std::move(line));
  if (options.strict && !warnings.empty()) {
    for (const std::string& line : strictErrorLines(warnings)) complain(subject, line);
    return kExitBadInput;
  }
  if (!skipped.empty()) complain(subject, skippedLine(skipped));
  for (const std::string& line : snapped) complain(subject, line);
  for (const std::string& line : warnings) complain(subject, line);
  if (options.colour.preview &&
      !writePreview(options, subject, picture, grid ? &*grid : nullptr, count, size))
    return kExitBadInput;

  // The text is streamed out as it is made: holding all of it would cost as much as making it.
  const ConvertSettings settings = settingsForSheet(options, count);
  const auto produce = [&](TextSink& sink) {
    convertSheet(source, count, settings, ConversionThreads{threads}, sink);
  };
  return deliverResult(options.output, subject,
                       "mémoire insuffisante, réessayez avec moins de sprites", produce)
             ? kExitOk
             : kExitBadInput;
}

}  // namespace ky
