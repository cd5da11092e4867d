#include "cli/convert_command.h"

#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/conversion_warnings.h"
#include "cli/diagnostics.h"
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

// --colours: the census as a table instead of the text.
int printColours(const Picture& picture, SpriteSize size) {
  try {
    writeAll(STDOUT_FILENO, censusTable(takeCensus(picture, size)));
  } catch (const IoError& e) {
    complain(kStandardOutput, e.what());
    return kExitBadInput;
  }
  return kExitOk;
}

Picture readPicture(const ConvertOptions& options, int threads) {
  const DecodeOptions decoding{threads};
  if (options.picture == "-") return readPictureDescriptor(STDIN_FILENO, decoding);
  return readPictureFile(options.picture, decoding);
}

}  // namespace

int runConvert(const ConvertOptions& options) {
  const std::string_view subject = options.picture == "-" ? kStandardInput : options.picture;
  const int threads = jobThreads(options.jobs);

  Picture picture;
  try {
    picture = readPicture(options, threads);
  } catch (const PictureError& e) {
    complain(subject, e.what());
    return kExitBadInput;
  }

  const SpriteSize size = options.settings.size;
  if (options.colours) return printColours(picture, size);
  const int count = countSprites(picture, size);
  const ValidationReport report = validateSheet(picture, size, count);
  // The report's warnings first, one line each, then the others.
  std::vector<std::string> warnings = report.warnings;
  for (std::string& line : conversionWarnings(picture, options, count))
    warnings.push_back(std::move(line));
  if (options.strict && !warnings.empty()) {
    for (const std::string& line : strictErrorLines(warnings)) complain(subject, line);
    return kExitBadInput;
  }
  for (const std::string& line : warnings) complain(subject, line);

  // The text is streamed out as it is made: holding all of it would cost as much as making it.
  const ConvertSettings settings = settingsForSheet(options, count);
  const auto produce = [&](TextSink& sink) {
    convertSheet(picture, count, settings, ConversionThreads{threads}, sink);
  };
  return deliverResult(options.output, subject,
                       "mémoire insuffisante, réessayez avec moins de sprites", produce)
             ? kExitOk
             : kExitBadInput;
}

}  // namespace ky
