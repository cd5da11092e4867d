/*
 * Turns the options of a run into the list of files it reads and writes, and checks that list. The
 * two runFiles overloads build it; readPaths filters it, ruleNameProblem tests its names for make,
 * and fileClash compares each output with the inputs and with the earlier outputs, through placeOf
 * and samePlace. Problems come back as finished message lines, and an empty optional means none
 * was found.
 */
#include "cli/run_files.h"

#include <algorithm>

#include "cli/diagnostics.h"
#include "cli/make_escape.h"
#include "engine/quoting.h"
#include "platform/file_calls.h"
#include "platform/link_chain.h"
#include "platform/path_names.h"

namespace ky {
namespace {

void addArgumentFiles(RunFiles& files, const std::vector<std::string>& argumentFiles) {
  for (const std::string& path : argumentFiles)
    files.reads.push_back({path, "le fichier d'arguments", FileKind::ArgumentFile});
}

void addWrite(RunFiles& files, const std::optional<std::string>& path, std::string_view role) {
  if (path) files.writes.push_back({*path, std::string(role)});
}

// Where a file is, or would be: what stat says of it, else its path with links followed and the
// folder's ./, .. and links resolved.
struct Place {
  // Set only when statusAt succeeded; path then stays empty, so a Place carries one or the other.
  std::optional<platform::FileStatus> info;
  std::string path;
};

Place placeOf(const std::string& path) {
  Place place;
  platform::FileStatus info;
  if (platform::statusAt(path, info) == 0) {
    place.info = info;
    return place;
  }
  // A dangling link creates the file it names.
  const std::string named = platform::linkChain(path).back();
  // Without a comparable form the name is kept as it is, and then matches only the same spelling.
  place.path = platform::comparablePath(named).value_or(named);
  return place;
}

// Devices and pipes (/dev/null twice) take what they are given; only files are overwritten.
bool samePlace(const Place& a, const Place& b) {
  if (a.info && b.info) {
    return a.info->type == platform::FileType::Regular &&
           b.info->type == platform::FileType::Regular && platform::sameFile(*a.info, *b.info);
  }
  // A file that exists and one that does not cannot be the same, so the mixed case is false.
  return !a.info && !b.info && a.path == b.path;
}

}  // namespace

RunFiles runFiles(const ConvertOptions& options) {
  RunFiles files;
  for (const std::string& picture : options.pictures)
    if (picture != "-") files.reads.push_back({picture, "l'image", FileKind::Picture});
  addArgumentFiles(files, options.argumentFiles);
  if (options.shadesFile)
    files.reads.push_back({*options.shadesFile, "la palette", FileKind::Palette});
  addWrite(files, options.output, "-o");
  addWrite(files, options.header, "--header");
  addWrite(files, options.colour.preview, "--preview");
  addWrite(files, options.depfile, "-M");
  return files;
}

RunFiles runFiles(const ReverseOptions& options) {
  RunFiles files;
  if (options.text != "-") files.reads.push_back({options.text, "le texte", FileKind::Text});
  addArgumentFiles(files, options.argumentFiles);
  if (options.shadesFile)
    files.reads.push_back({*options.shadesFile, "la palette", FileKind::Palette});
  addWrite(files, options.output, "-o");
  return files;
}

std::vector<std::string> readPaths(const RunFiles& files, std::initializer_list<FileKind> kinds) {
  std::vector<std::string> paths;
  for (const RunFile& file : files.reads) {
    if (kinds.size() == 0 || std::find(kinds.begin(), kinds.end(), file.kind) != kinds.end())
      paths.push_back(file.path);
  }
  return paths;
}

std::optional<std::string> ruleNameProblem(const RunFiles& files) {
  for (const RunFile& file : files.reads) {
    if (const auto problem = makeNameProblem(file.path))
      return std::string(kProgram) + ": -M: " + *problem + " (voir ky-convert --help)";
  }
  return std::nullopt;
}

std::optional<std::string> fileClash(const RunFiles& files) {
  std::vector<Place> writes;
  // Each output is located once, ahead of the loops, because it is compared with the inputs and
  // again with the outputs after it.
  for (const RunFile& file : files.writes) writes.push_back(placeOf(file.path));
  for (std::size_t i = 0; i < files.writes.size(); ++i) {
    const RunFile& output = files.writes[i];
    const auto clash = [&output](const RunFile& other, std::string_view what) {
      return std::string(kProgram) + ": " + output.path + ": " + output.role + " " +
             std::string(what) + " " + quoted(other.path) + ": indiquez un autre fichier à " +
             output.role + " (voir ky-convert --help)";
    };
    for (const RunFile& input : files.reads) {
      if (samePlace(writes[i], placeOf(input.path)))
        return clash(input, "écrirait sur " + input.role);
    }
    // Looking only at earlier outputs compares each pair once and puts the blame on the later one:
    // with -o and --header both naming a regular file a.inc, i = 1 meets j = 0, and the line asks
    // for another file for --header.
    for (std::size_t j = 0; j < i; ++j) {
      if (samePlace(writes[i], writes[j]))
        return clash(files.writes[j], "écrirait dans le fichier de " + files.writes[j].role);
    }
  }
  return std::nullopt;
}

}  // namespace ky
