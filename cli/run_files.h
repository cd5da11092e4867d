#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "cli/reverse_options.h"

namespace ky {

// What a file is to the run.
enum class FileKind { Picture, ArgumentFile, Palette, Text, Output };

// A file a run reads or writes, and how messages call it: "l'image", "-M".
struct RunFile {
  std::string path;
  std::string role;
  FileKind kind = FileKind::Output;
};

// Every file a run reads and writes, known from its options before anything is read: the
// pictures (or --reverse's text), the @files and the --shades palette; -o, --header, --preview
// and -M. Standard input and output are no files and are left out.
struct RunFiles {
  std::vector<RunFile> reads;
  std::vector<RunFile> writes;
};

RunFiles runFiles(const ConvertOptions& options);
RunFiles runFiles(const ReverseOptions& options);

// The files the run reads of those kinds (all when none is given), for -M and --watch.
std::vector<std::string> readPaths(const RunFiles& files,
                                   std::initializer_list<FileKind> kinds = {});

// With -M: the first file the rule would name that make cannot read as one file, as a usage error.
std::optional<std::string> ruleNameProblem(const RunFiles& files);

// An output that is one of the inputs or another output: the same file where it exists (links and
// hard links followed), else the same path once its folder is resolved. The line that says so,
// naming both, as a usage error; none when every output is a file of its own.
std::optional<std::string> fileClash(const RunFiles& files);

}  // namespace ky
