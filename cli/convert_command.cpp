#include "cli/convert_command.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/depfile.h"
#include "cli/diagnostics.h"
#include "cli/job_threads.h"
#include "cli/output_file.h"
#include "cli/picture_stack.h"
#include "cli/run_files.h"
#include "cli/sheet_options.h"
#include "cli/strict_error.h"
#include "engine/c_names.h"
#include "engine/c_source.h"
#include "engine/conversion.h"
#include "engine/short_list.h"
#include "picture/colours/diagnostic_text.h"
#include "picture/files/picture_reader.h"
#include "picture/model/picture_error.h"
#include "picture/preview/sheet_preview.h"
#include "platform/file_calls.h"
#include "platform/path_names.h"

namespace ky {
namespace {

Picture readPicture(const std::string& path, const ConvertOptions& options, TaskPool& pool) {
  DecodeOptions decoding{pool.threads()};
  decoding.pool = &pool;
  // A grid reads every column; a column of sprites only the first ones, which keeps memory low.
  if (options.sheet.grid) decoding.columns = INT_MAX;
  if (path == "-") return readPictureDescriptor(platform::kStandardInputFd, decoding);
  // A watch reads on whatever comes under the name: a pipe or a device there would hold it.
  return readPictureFile(path, decoding, options.watch ? FileKinds::RegularOnly : FileKinds::Any);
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

// --colours: the census as a table instead of the text.
int printColours(const PictureStack& stack, const ColourMatching& matching) {
  try {
    writeAll(platform::kStandardOutputFd, censusTable(stack.census(matching), matching));
  } catch (const IoError& e) {
    complain(kStandardOutput, e.what());
    return kExitBadInput;
  }
  return kExitOk;
}

void tell(const std::vector<PartMessage>& messages) {
  for (const PartMessage& message : messages) complain(message.subject, message.line);
}

// Under --strict the warnings are errors: told as such, they stop the run.
bool stopsStrict(const std::vector<PartMessage>& warnings, bool strict) {
  if (!strict || warnings.empty()) return false;
  for (const PartMessage& warning : warnings) {
    for (const std::string& line : strictErrorLines({warning.line}))
      complain(warning.subject, line);
  }
  return true;
}

// Every output of the run written beside its target, then all put in place together: the
// preview, the C declarations and the make rule, then the text of the stack, streamed out as it
// is made (holding all of it would cost as much as making it). None is put in place unless all
// were written. Returns the option of the output that failed, or nothing.
std::optional<std::string> deliver(const ConvertOptions& options, const PictureStack& stack,
                                   const std::string& subject, TaskPool& pool) {
  const int count = stack.count();
  const SpriteSize size = options.settings.size;
  ConvertSettings settings = settingsForSheet(options, count);
  // The name alone, split from its folder where the system splits it (at "\" too on Windows).
  if (options.header) settings.cHeader = platform::nameOf(*options.header);
  constexpr std::string_view kOutOfMemory = "mémoire insuffisante, réessayez avec moins de sprites";
  OutputBatch batch;
  if (options.colour.preview) {
    const std::vector<SpriteOrigin> origins = stack.origins();
    const int scale = options.colour.previewScale.value_or(kDefaultPreviewScale);
    const auto preview = [&](TextSink& sink) {
      writeSheetPreview(options.colour.matching.shades, origins, size, scale, sink);
    };
    if (!deliverResult(batch, options.colour.preview, "--preview", subject,
                       "mémoire insuffisante pour l'aperçu, réessayez avec --preview-scale plus "
                       "petit",
                       preview))
      return "--preview";
  }
  if (options.header) {
    const std::string header = cHeaderText(settings, count, settings.cHeader);
    const auto declarations = [&](TextSink& sink) { sink.write(header); };
    if (!deliverResult(batch, options.header, "--header", subject, kOutOfMemory, declarations))
      return "--header";
  }
  if (options.depfile) {
    const std::string target =
        options.depTarget ? *options.depTarget : options.output.value_or("-");
    const std::string rule = depfileText(target, readPaths(runFiles(options)), options.depPhony);
    const auto write = [&rule](TextSink& sink) { sink.write(rule); };
    if (!deliverResult(batch, options.depfile, "-M", *options.depfile, "mémoire insuffisante",
                       write))
      return "-M";
  }
  const auto produce = [&](TextSink& sink) {
    convertSheet(stack.source(), count, settings, ConversionThreads{pool.threads(), 0, &pool},
                 sink);
  };
  if (!deliverResult(batch, options.output, "-o", subject, kOutOfMemory, produce)) return "-o";
  if (!commitOutputs(batch)) return batch.failedOption();
  return std::nullopt;
}

}  // namespace

RunOutcome convertOnce(const ConvertOptions& given) {
  // One set of threads for decoding and converting, each taking as many as its work pays for.
  TaskPool pool(jobThreads(given.jobs, inputBytes(given.pictures)));
  std::optional<std::vector<StackPart>> parts = readParts(given, pool);
  if (!parts) return {};

  ConvertOptions options = given;
  // The size follows one picture's width when no option fixed it.
  if (parts->size() == 1) {
    options.settings.size =
        sheetSize(options.sheet, options.settings.size, parts->front().picture.width());
  }
  const PictureStack stack(std::move(*parts), options);
  if (options.colours) return {printColours(stack, options.colour.matching), 0, 0, {}};
  // Messages about the pictures as a whole name them all.
  std::vector<std::string> subjects;
  for (const StackPart& part : stack.parts()) subjects.push_back(part.subject);
  const std::string subject = shortList(subjects);
  const auto noCells = [](const StackPart& part) { return part.grid && part.grid->kept().empty(); };
  if (std::all_of(stack.parts().begin(), stack.parts().end(), noCells)) {
    complain(subject,
             "aucune cellule de la grille n'a de pixel visible, rien à convertir; vérifiez les "
             "couleurs avec --colours");
    return {};
  }
  if (options.nameFromFile) {
    FileNames named = namesFromFiles(stack);
    tell(named.clashes);
    if (!named.clashes.empty()) return {};
    options.settings.naming = NamingMode::PerSprite;
    options.settings.spriteNames = std::move(named.names);
  }
  if (options.settings.notation.kind == OutputKind::C) {
    // Two names one identifier: gcc would stop on the source.
    const std::string header = options.header.value_or("");
    const ConvertSettings settings = settingsForSheet(options, stack.count());
    const std::vector<CNameClash> clashes =
        cNameClashes(settings, stack.count(), platform::nameOf(header));
    for (const CNameClash& clash : clashes) complain(subject, cNameClashLine(clash, header));
    if (!clashes.empty()) return {};
  }
  const StackMessages messages = stackMessages(stack, options);
  if (stopsStrict(messages.warnings, options.strict)) return {};
  tell(messages.notes);
  tell(messages.warnings);
  if (auto failed = deliver(options, stack, subject, pool)) {
    RunOutcome outcome;
    outcome.failedOutput = std::move(*failed);
    return outcome;
  }
  return {kExitOk, stack.count(), messages.warnings.size(), {}};
}

int runConvert(const ConvertOptions& options) {
  if (options.binaryToStandardOutput && platform::isTerminal(platform::kStandardOutputFd)) {
    complain(kStandardOutput,
             "--binary n'écrit pas sur un terminal: redirigez la sortie ou "
             "indiquez -o FICHIER");
    return kExitUsage;
  }
  return convertOnce(options).status;
}

}  // namespace ky
