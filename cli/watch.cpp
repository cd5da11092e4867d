#include "cli/watch.h"

#include <time.h>

#include <ctime>
#include <map>
#include <set>
#include <utility>
#include <variant>

#include "cli/convert_command.h"
#include "cli/diagnostics.h"
#include "cli/exit_status.h"
#include "cli/run_files.h"
#include "cli/shade_palette.h"
#include "platform/folder_watch.h"
#include "platform/path_names.h"

namespace ky {
namespace {

// How long the pictures must stay quiet before a run: an editor's save (write, close, rename,
// attributes) comes as several events, a script's as many more.
constexpr int kQuietMilliseconds = 150;

std::string clockText() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  local = *std::localtime(&now);  // one thread here
  char text[16];
  ::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n > 1 ? many : one);
}

// The folders of the files the run reads, watched rather than the files: a save by rename puts a
// new file under the name, which a watch on the old file would never see.
struct Watches {
  std::map<int, std::set<std::string>> names;  // watch → the files' names in its folder
};

std::optional<Watches> watchFolders(platform::FolderWatch& watch,
                                    const std::vector<std::string>& files) {
  Watches watches;
  for (const std::string& file : files) {
    const int wd = watch.add(platform::folderOf(file));
    if (wd < 0) {
      complain(file,
               "impossible de surveiller son dossier: vérifiez qu'il existe et qu'il est lisible");
      return std::nullopt;
    }
    watches.names[wd].insert(platform::nameOf(file));
  }
  return watches;
}

// Whether one of the changes is a file of the run saved.
bool fileSaved(const std::vector<platform::FolderWatch::Change>& changes, const Watches& watches) {
  for (const platform::FolderWatch::Change& change : changes) {
    // The queue overflowed: something was saved, maybe one of them.
    if (change.folder < 0) return true;
    const auto names = watches.names.find(change.folder);
    if (names != watches.names.end() && names->second.contains(change.name)) return true;
  }
  return false;
}

// The palette is read again, for a save of it to count; the @files were read once, at the start.
void runAndTell(const ConvertOptions& options) {
  RunOutcome outcome;
  ConvertOptions run = options;
  std::variant<ShadeSet, std::string> shades = run.colour.matching.shades;
  if (options.shadesFile) shades = parseShades(*options.shadesFile);
  if (const auto* error = std::get_if<std::string>(&shades)) {
    complain("--shades", *error);
  } else {
    run.colour.matching.shades = std::get<ShadeSet>(shades);
    outcome = convertOnce(run);
  }
  complain(clockText(), watchResultLine(*options.output, outcome.status == kExitOk, outcome.sprites,
                                        outcome.warnings));
}

}  // namespace

std::string watchResultLine(const std::string& output, bool succeeded, int sprites,
                            std::size_t warnings) {
  if (!succeeded) {
    return output +
           ": échec, le texte n'a pas changé; corrigez l'image et enregistrez-la à nouveau";
  }
  return output + ": " + counted(static_cast<std::size_t>(sprites), "sprite", "sprites") + ", " +
         counted(warnings, "avertissement", "avertissements");
}

int runWatch(const ConvertOptions& options) {
  // The interruptions that end the watch wait for the run under way: each run stays whole.
  const std::unique_ptr<platform::FolderWatch> watch = platform::FolderWatch::start();
  if (!watch) {
    complain(
        "--watch impossible: le système refuse de surveiller les fichiers; convertissez sans "
        "--watch");
    return kExitBadInput;
  }
  const std::optional<Watches> watches =
      watchFolders(*watch, readPaths(runFiles(options), {FileKind::Picture, FileKind::Palette}));
  if (!watches) return kExitBadInput;

  runAndTell(options);
  bool pending = false;
  std::vector<platform::FolderWatch::Change> changes;
  for (;;) {
    // Waiting for a save, then for the quiet after it.
    changes.clear();
    switch (watch->wait(pending ? kQuietMilliseconds : -1, changes)) {
      case platform::FolderWatch::Outcome::Failed:
        complain("--watch interrompu: le système ne répond plus; relancez la commande");
        return kExitBadInput;
      case platform::FolderWatch::Outcome::Interrupted:
        return kExitOk;
      case platform::FolderWatch::Outcome::Quiet:
        pending = false;
        runAndTell(options);
        break;
      case platform::FolderWatch::Outcome::Changes:
        if (fileSaved(changes, *watches)) pending = true;
        break;
    }
  }
}

}  // namespace ky
