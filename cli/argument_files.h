#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ky {

// The command line with each @FILE replaced by the arguments FILE holds: one a line, spaces and
// tabs around it dropped, empty lines and lines starting with '#' skipped; an option and its value
// may share a line ("--size 16"), a picture's name is the whole line, spaces and all. Names in
// it are read as on the command line, from the current folder. After "--" an @ is a picture like
// any other; within a file a line starting with '@' is an error.
struct ExpandedArguments {
  std::vector<std::string> args;
  std::vector<std::string> files;  // the @files read, in order
  // What stopped the reading, one line: "FILE: REASON" or "FILE:LINE: REASON".
  std::optional<std::string> error;
};

ExpandedArguments expandArgumentFiles(std::span<const std::string_view> args);

}  // namespace ky
