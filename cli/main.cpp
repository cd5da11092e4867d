#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/argument_files.h"
#include "cli/command_line.h"
#include "cli/convert_command.h"
#include "cli/descriptor_sink.h"
#include "cli/diagnostics.h"
#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/reverse_command.h"
#include "cli/run_files.h"
#include "cli/watch.h"
#include "picture/files/io_error.h"

namespace {

int print(int fd, std::string_view text) {
  try {
    ky::writeAll(fd, text);
    return ky::kExitOk;
  } catch (const ky::IoError&) {
    return ky::kExitBadInput;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Chunk buffers (256 KiB) would otherwise each be a mapping of their own, and every mmap and
  // munmap holds the address space against the page faults of all the other threads: from the
  // allocator's arenas they cost nothing of the kind. The picture (far larger) is mapped still.
  // Nor are the arenas shrunk and grown again between chunks; what they keep is the chunks in
  // flight, which the peak holds anyway.
  ::mallopt(M_MMAP_THRESHOLD, 4 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  const std::vector<std::string_view> given(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ky::ExpandedArguments expanded = ky::expandArgumentFiles(given);
  if (expanded.error) {
    ky::tellLine(std::string(ky::kProgram) + ": " + *expanded.error + " (voir ky-convert --help)");
    return ky::kExitUsage;
  }
  const std::vector<std::string_view> args(expanded.args.begin(), expanded.args.end());
  ky::CommandLine command = ky::parseCommandLine(args);
  switch (command.action) {
    case ky::CommandLine::Action::Help:
      return print(STDOUT_FILENO, ky::helpText());
    case ky::CommandLine::Action::Version:
      return print(STDOUT_FILENO, ky::versionText());
    case ky::CommandLine::Action::UsageError:
      ky::tellLine(std::string(ky::kProgram) + ": " + command.error);
      return ky::kExitUsage;
    case ky::CommandLine::Action::Convert:
    case ky::CommandLine::Action::Reverse:
      break;
  }

  // Past a file size limit (ulimit -f) a write should fail and be reported, with the temporary
  // output removed, rather than kill the program and leave that file behind.
  ::signal(SIGXFSZ, SIG_IGN);

  const bool reverse = command.action == ky::CommandLine::Action::Reverse;
  command.options.argumentFiles = expanded.files;
  command.reverse.argumentFiles = expanded.files;
  // An output on a file the run reads or writes otherwise would lose it: refused before anything
  // is read.
  const ky::RunFiles files =
      reverse ? ky::runFiles(command.reverse) : ky::runFiles(command.options);
  const std::optional<std::string> problem =
      !reverse && command.options.depfile ? ky::ruleNameProblem(files) : std::nullopt;
  if (const auto refused = problem ? problem : ky::fileClash(files)) {
    ky::tellLine(*refused);
    return ky::kExitUsage;
  }
  if (reverse) return ky::runReverse(command.reverse);
  if (command.options.watch) return ky::runWatch(command.options);
  return ky::runConvert(command.options);
}
