#include "cli/watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <variant>

#include "cli/convert_command.h"
#include "cli/diagnostics.h"
#include "cli/exit_status.h"
#include "cli/run_files.h"
#include "cli/shade_palette.h"
#include "picture/files/descriptor.h"

namespace ky {
namespace {

// How long the pictures must stay quiet before a run: an editor's save (write, close, rename,
// attributes) comes as several events, a script's as many more.
constexpr int kQuietMilliseconds = 150;

std::string clockText() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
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

std::optional<Watches> watchFolders(int inotify, const std::vector<std::string>& files) {
  Watches watches;
  for (const std::string& file : files) {
    const std::filesystem::path path(file);
    std::string folder = path.parent_path().string();
    if (folder.empty()) folder = ".";
    const int wd =
        ::inotify_add_watch(inotify, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR);
    if (wd < 0) {
      complain(file,
               "impossible de surveiller son dossier: vérifiez qu'il existe et qu'il est lisible");
      return std::nullopt;
    }
    watches.names[wd].insert(path.filename().string());
  }
  return watches;
}

// Reads the events waiting; whether one of them is a file of the run saved.
bool fileSaved(int inotify, const Watches& watches) {
  bool saved = false;
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(inotify, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return saved;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
      // The queue overflowed: something was saved, maybe one of them.
      if ((event->mask & IN_Q_OVERFLOW) != 0) saved = true;
      const auto names = watches.names.find(event->wd);
      if (names == watches.names.end() || event->len == 0) continue;
      if (names->second.contains(std::string(event->name))) saved = true;
    }
  }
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
  // The signals that end the watch wait for the run under way: each run stays whole.
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal);
  ::pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  const Descriptor signals(::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK));
  const Descriptor inotify(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (signals.get() < 0 || inotify.get() < 0) {
    complain(
        "--watch impossible: le système refuse de surveiller les fichiers; convertissez sans "
        "--watch");
    return kExitBadInput;
  }
  const std::optional<Watches> watches = watchFolders(
      inotify.get(), readPaths(runFiles(options), {FileKind::Picture, FileKind::Palette}));
  if (!watches) return kExitBadInput;

  runAndTell(options);
  struct pollfd waits[2] = {{inotify.get(), POLLIN, 0}, {signals.get(), POLLIN, 0}};
  bool pending = false;
  for (;;) {
    // Waiting for a save, then for the quiet after it.
    const int ready = ::poll(waits, 2, pending ? kQuietMilliseconds : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      complain("--watch interrompu: le système ne répond plus; relancez la commande");
      return kExitBadInput;
    }
    if ((waits[1].revents & POLLIN) != 0) return kExitOk;
    if (ready == 0) {
      pending = false;
      runAndTell(options);
      continue;
    }
    if (fileSaved(inotify.get(), *watches)) pending = true;
  }
}

}  // namespace ky
