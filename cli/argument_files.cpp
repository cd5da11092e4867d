#include "cli/argument_files.h"

#include <cerrno>

#include "engine/saved_text.h"
#include "platform/file_calls.h"

namespace ky {
namespace {

// An argument file is a few lines of options; anything this large is some other file.
constexpr std::size_t kMaxBytes = std::size_t{1} << 20;

struct FileText {
  std::string text;
  std::optional<std::string> error;
};

FileText readSmallFile(const std::string& path) {
  FileText result;
  const int fd = platform::openForReading(path);
  if (fd < 0) {
    result.error = errno == ENOENT ? "fichier d'arguments introuvable: vérifiez son nom"
                                   : "fichier d'arguments illisible: vérifiez ses droits";
    return result;
  }
  char buffer[8192];
  for (;;) {
    const long got = platform::readSome(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.error = "fichier d'arguments illisible: vérifiez qu'il s'agit d'un fichier";
      break;
    }
    if (got == 0) break;
    result.text.append(buffer, static_cast<std::size_t>(got));
    if (result.text.size() > kMaxBytes) {
      result.error = "fichier d'arguments de plus de 1 Mio: vérifiez qu'il s'agit du bon fichier";
      break;
    }
  }
  platform::closeFile(fd);
  return result;
}

std::string_view trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

// FILE's arguments appended to out; an error when it cannot be read or names another @FILE.
std::optional<std::string> appendFile(const std::string& path, std::vector<std::string>& out) {
  const FileText file = readSmallFile(path);
  if (file.error) return path + ": " + *file.error;
  const std::string_view text = withoutByteOrderMark(file.text);
  if (const std::size_t line = lineWithNul(text)) {
    return path + ":" + std::to_string(line) +
           ": octet nul dans un fichier d'arguments: enregistrez-le comme texte";
  }
  std::size_t start = 0;
  bool endOfOptions = false;
  for (int number = 1; start < text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '@') {
      return path + ":" + std::to_string(number) + ": " + std::string(line) +
             " dans un fichier d'arguments n'est pas lu: mettez ses lignes ici à la place";
    }
    // "--size 16": an option and its value may share a line; a picture's name stays whole.
    const std::size_t blank = line.find_first_of(" \t");
    if (!endOfOptions && line.front() == '-' && blank != std::string_view::npos) {
      out.emplace_back(line.substr(0, blank));
      out.emplace_back(trimmed(line.substr(blank)));
      continue;
    }
    endOfOptions = endOfOptions || line == "--";
    out.emplace_back(line);
  }
  return std::nullopt;
}

}  // namespace

ExpandedArguments expandArgumentFiles(std::span<const std::string_view> args) {
  ExpandedArguments result;
  bool endOfOptions = false;
  for (const std::string_view arg : args) {
    if (endOfOptions || !arg.starts_with('@')) {
      endOfOptions = endOfOptions || arg == "--";
      result.args.emplace_back(arg);
      continue;
    }
    if (arg.size() == 1) {
      result.error = "@: nom de fichier d'arguments manquant: écrivez @FICHIER";
      return result;
    }
    if (auto error = appendFile(std::string(arg.substr(1)), result.args)) {
      result.error = std::move(error);
      return result;
    }
    result.files.emplace_back(arg.substr(1));
  }
  return result;
}

}  // namespace ky
