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
#include "platform/interrupt_cleanup.h"
#include "platform/link_chain.h"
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
// new file under the name, which a watch on the old file would never see. A file that is a
// symbolic link is saved where the link leads: the folders along its links are watched too.
struct Watches {
  std::map<int, std::set<std::string>> names;  // folder → the names in it that count
  std::map<int, std::string> files;            // folder → the run's file it is watched for
};

using Change = platform::FolderWatch::Change;

// Adds the folders of files and of the names their links lead to; false, told, when the folder
// of one of the files themselves cannot be watched (a link's may not exist yet).
bool watchFolders(platform::FolderWatch& watch, const std::vector<std::string>& files,
                  Watches& watches) {
  for (const std::string& file : files) {
    const std::vector<std::string> chain = platform::linkChain(file);
    for (const std::string& name : chain) {
      const int id = watch.add(platform::folderOf(name));
      if (id < 0 && name == file) {
        complain(
            file,
            "impossible de surveiller son dossier: vérifiez qu'il existe et qu'il est lisible");
        return false;
      }
      if (id < 0) continue;
      watches.names[id].insert(platform::nameOf(name));
      watches.files.emplace(id, file);
    }
  }
  return true;
}

// Whether one of the changes may be a file of the run saved; a folder gone is told.
bool fileSaved(const std::vector<Change>& changes, const Watches& watches) {
  bool saved = false;
  for (const Change& change : changes) {
    const auto names = watches.names.find(change.folder);
    switch (change.kind) {
      case Change::Kind::Saved:
        // The queue overflowed: something was saved, maybe one of them.
        if (change.folder < 0) saved = true;
        if (names != watches.names.end() && names->second.contains(change.name)) saved = true;
        break;
      case Change::Kind::FolderGone:
        if (const auto file = watches.files.find(change.folder); file != watches.files.end()) {
          complain(file->second,
                   "son dossier a disparu, ses enregistrements ne sont plus vus; "
                   "recréez le dossier et la surveillance reprendra");
        }
        break;
      case Change::Kind::FolderBack:
        // Saved meanwhile, maybe.
        if (names != watches.names.end()) saved = true;
        break;
    }
  }
  return saved;
}

// The palette is read again, for a save of it to count; the @files were read once, at the start.
void runAndTell(const ConvertOptions& options) {
  RunOutcome outcome;
  ConvertOptions run = options;
  std::variant<ShadeSet, std::string> shades = run.colour.matching.shades;
  if (options.shadesFile) shades = parseShades(*options.shadesFile, FileKinds::RegularOnly);
  WatchFailure failure = WatchFailure::Picture;
  if (const auto* error = std::get_if<std::string>(&shades)) {
    complain("--shades", *error);
    failure = WatchFailure::Palette;
  } else {
    run.colour.matching.shades = std::get<ShadeSet>(shades);
    outcome = convertOnce(run);
    if (!outcome.failedOutput.empty()) failure = WatchFailure::Output;
  }
  complain(clockText(), watchResultLine(*options.output, outcome, failure));
}

}  // namespace

std::string watchResultLine(const std::string& output, const RunOutcome& outcome,
                            WatchFailure failure) {
  if (outcome.status != kExitOk) {
    const std::string unchanged = output + ": échec, le texte n'a pas changé; ";
    switch (failure) {
      case WatchFailure::Picture:
        return unchanged + "corrigez l'image et enregistrez-la à nouveau";
      case WatchFailure::Palette:
        return unchanged + "corrigez la palette et enregistrez-la à nouveau";
      case WatchFailure::Output:
        return output + ": échec, le fichier de " + outcome.failedOutput +
               " n'a pas pu être écrit et le texte n'a pas changé; réglez ce que dit la ligne "
               "précédente, puis enregistrez l'image à nouveau";
    }
  }
  return output + ": " + counted(static_cast<std::size_t>(outcome.sprites), "sprite", "sprites") +
         ", " + counted(outcome.warnings, "avertissement", "avertissements");
}

int runWatch(const ConvertOptions& options) {
  // Ctrl+C, SIGTERM and SIGHUP end the watch at once, mid-run too, with what the run had
  // half-written removed.
  platform::endOnInterruption(kExitOk);
  const std::unique_ptr<platform::FolderWatch> watch = platform::FolderWatch::start();
  if (!watch) {
    complain(
        "--watch impossible: le système refuse de surveiller les fichiers; convertissez sans "
        "--watch");
    return kExitBadInput;
  }
  const std::vector<std::string> files =
      readPaths(runFiles(options), {FileKind::Picture, FileKind::Palette});
  Watches watches;
  if (!watchFolders(*watch, files, watches)) return kExitBadInput;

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
      case platform::FolderWatch::Outcome::Quiet:
        pending = false;
        // A link may lead elsewhere since.
        watchFolders(*watch, files, watches);
        runAndTell(options);
        break;
      case platform::FolderWatch::Outcome::Changes:
        if (fileSaved(changes, watches)) pending = true;
        break;
    }
  }
}

}  // namespace ky
