#include "cli/convert_command.h"

#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/conversion_warnings.h"
#include "cli/depfile.h"
#include "cli/diagnostics.h"
#include "cli/job_threads.h"
#include "cli/output_file.h"
#include "cli/picture_stack.h"
#include "cli/strict_error.h"
#include "cli/watch.h"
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

Picture readPicture(const std::string& path, int threads) {
  const DecodeOptions decoding{threads};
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
      part.picture = readPicture(path, threads);
    } catch (const PictureError& e) {
      complain(part.subject, e.what());
      return std::nullopt;
    }
    part.count = countSprites(part.picture, options.settings.size);
    parts.push_back(std::move(part));
  }
  return parts;
}

}  // namespace

RunOutcome convertOnce(const ConvertOptions& given) {
  RunOutcome outcome;
  const int threads = jobThreads(given.jobs);
  std::optional<std::vector<StackPart>> parts = readParts(given, threads);
  if (!parts) return outcome;

  const SpriteSize size = given.settings.size;
  if (given.colours) {
    outcome.status = printColours(parts->front().picture, size);
    return outcome;
  }
  const PictureStack stack(std::move(*parts), size);
  ConvertOptions options = given;
  if (options.nameFromFile) {
    FileNames named = namesFromFiles(stack);
    for (const PartMessage& clash : named.clashes) complain(clash.subject, clash.line);
    if (!named.clashes.empty()) return outcome;
    options.settings.naming = NamingMode::PerSprite;
    options.settings.spriteNames = std::move(named.names);
  }
  const int count = stack.count();
  // The report's warnings first, one line each, then the others.
  const std::vector<PartMessage> warnings = stackWarnings(stack, options);
  if (options.strict && !warnings.empty()) {
    for (const PartMessage& warning : warnings) {
      for (const std::string& line : strictErrorLines({warning.line}))
        complain(warning.subject, line);
    }
    return outcome;
  }
  for (const PartMessage& warning : warnings) complain(warning.subject, warning.line);
  outcome.warnings = warnings.size();

  // The text is streamed out as it is made: holding all of it would cost as much as making it.
  const ConvertSettings settings = settingsForSheet(options, count);
  const PixelSource& source = stack.source();
  const auto produce = [&](TextSink& sink) {
    convertSheet(source, count, settings, ConversionThreads{threads}, sink);
  };
  // Out of memory is about the pictures as a whole.
  std::string subject;
  for (const StackPart& part : stack.parts())
    subject += (subject.empty() ? "" : ", ") + part.subject;
  if (!deliverResult(options.output, subject,
                     "mémoire insuffisante, réessayez avec moins de sprites", produce))
    return outcome;
  if (options.depfile && !deliverDepfile(options)) return outcome;
  outcome.status = kExitOk;
  outcome.sprites = count;
  return outcome;
}

int runConvert(const ConvertOptions& options) {
  if (options.watch) return runWatch(options);
  return convertOnce(options).status;
}

}  // namespace ky
