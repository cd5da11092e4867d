#include "cli/convert_command.h"

#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/conversion_warnings.h"
#include "cli/diagnostics.h"
#include "cli/image_module.h"
#include "cli/job_threads.h"
#include "cli/output_file.h"
#include "cli/strict_error.h"
#include "engine/c_source.h"
#include "engine/conversion.h"
#include "engine/sprite_sheet.h"
#include "picture/colours/colour_census.h"
#include "picture/colours/diagnostic_text.h"
#include "picture/files/picture_reader.h"
#include "picture/model/picture_error.h"

namespace ky {
namespace {

// The sheet report as warning lines: its non-empty lines, in order.
void reportWarnings(std::string_view subject, std::string_view report) {
  while (!report.empty()) {
    const auto end = report.find_first_of("\r\n");
    const std::string_view line = report.substr(0, end);
    if (!line.empty()) complain(subject, line);
    if (end == std::string_view::npos) break;
    report.remove_prefix(end + 1);
  }
}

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
  const BandOptions bands{threads};
  if (options.picture == "-")
    return readPictureDescriptor(STDIN_FILENO, readWithImageModule, bands);
  return readPictureFile(options.picture, readWithImageModule, bands);
}

}  // namespace

int runConvert(const ConvertOptions& options) {
  const std::string_view subject = options.picture == "-" ? kStandardInput : options.picture;
  if (options.binaryToStandardOutput && ::isatty(STDOUT_FILENO) == 1) {
    complain(kStandardOutput,
             "--binary n'écrit pas sur un terminal: redirigez la sortie ou "
             "indiquez -o FICHIER");
    return kExitUsage;
  }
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
  const std::vector<std::string> warnings = conversionWarnings(picture, options, count);
  if (report.warning || !warnings.empty()) {
    if (options.strict) {
      for (const std::string& line : strictErrorLines(report.warning ? report.text : "", warnings))
        complain(subject, line);
      return kExitBadInput;
    }
    if (report.warning) reportWarnings(subject, report.text);
    for (const std::string& line : warnings) complain(subject, line);
  }

  // The text is streamed out as it is made: holding all of it would cost as much as making it.
  const ConvertSettings settings = settingsForSheet(options, count);
  const auto produce = [&](TextSink& sink) {
    convertSheet(picture, count, settings, ConversionThreads{threads}, sink);
  };
  constexpr std::string_view kOutOfMemory = "mémoire insuffisante, réessayez avec moins de sprites";
  if (!deliverResult(options.output, subject, kOutOfMemory, produce)) return kExitBadInput;
  if (options.header) {
    const std::string header = cHeaderText(settings, count, *options.header);
    const auto declarations = [&](TextSink& sink) { sink.write(header); };
    if (!deliverResult(options.header, subject, kOutOfMemory, declarations)) return kExitBadInput;
  }
  return kExitOk;
}

}  // namespace ky
