#include "cli/convert_command.h"

#include <unistd.h>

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

Picture readPicture(const ConvertOptions& options, int threads) {
  DecodeOptions decoding{threads};
  // A grid reads every column; a column of sprites only the first ones, which keeps memory low.
  if (options.sheet.grid) decoding.columns = INT_MAX;
  if (options.picture == "-") return readPictureDescriptor(STDIN_FILENO, decoding);
  return readPictureFile(options.picture, decoding);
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
  std::optional<GridSource> grid;
  std::vector<int> skipped;
  if (options.sheet.grid) grid = cutGrid(picture, size, options.sheet, skipped);
  const PixelSource& source = grid ? static_cast<const PixelSource&>(*grid) : picture;
  if (options.colours) return printColours(picture, size, grid ? &*grid : nullptr);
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
  if (grid) {
    ColourCensus census = warningCensus(picture, size, picture.width());
    numberByGrid(census, *grid);
    others = conversionWarnings(census, options, count);
  } else {
    others = conversionWarnings(picture, options, count);
  }
  for (std::string& line : others) warnings.push_back(std::move(line));
  if (options.strict && !warnings.empty()) {
    for (const std::string& line : strictErrorLines(warnings)) complain(subject, line);
    return kExitBadInput;
  }
  if (!skipped.empty()) complain(subject, skippedLine(skipped));
  for (const std::string& line : warnings) complain(subject, line);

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
