/*
 * Splits paths as plain text at the last separator, without asking the file system, so "a/b/"
 * gives the folder "a/b" and an empty name.
 */
#include "platform/path_names.h"

#include "platform/path_separators.h"

namespace ky::platform {

std::size_t lastSeparator(std::string_view path) {
  return path.find_last_of(kPathSeparators);
}

std::string folderOf(const std::string& path) {
  const auto slash = lastSeparator(path);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const auto slash = lastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stemOf(const std::string& path) {
  const std::string name = nameOf(path);
  if (name == "." || name == "..") return name;
  const auto dot = name.find_last_of('.');
  // Only the last extension goes: "a.tar.gz" gives "a.tar". A dot in first place starts no
  // extension, so ".profile" stays whole.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string withSlashes(std::string path) {
  for (char& c : path)
    if (kPathSeparators.find(c) != std::string_view::npos) c = '/';
  return path;
}

}  // namespace ky::platform
