/*
 * Runs the command line from raw arguments to exit status. The arguments are expanded from
 * argument files, then parsed into one action; help, version and usage errors end there. A
 * conversion or its reverse first has its file names checked against each other, and only then
 * does one of the three run functions start and give the exit status.
 */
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
#include "platform/file_calls.h"
#include "platform/process_setup.h"

namespace {

// A failed write becomes the exit status kExitBadInput, so that help sent to a full disk or a
// closed stream does not count as a success.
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
  ky::platform::prepareProcess();
  const std::vector<std::string> arguments = ky::platform::programArguments(argc, argv);
  // These views point into `arguments`, which therefore has to outlive them.
  const std::vector<std::string_view> given(arguments.begin(), arguments.end());
  const ky::ExpandedArguments expanded = ky::expandArgumentFiles(given);
  if (expanded.error) {
    ky::tellLine(std::string(ky::kProgram) + ": " + *expanded.error + " (voir ky-convert --help)");
    return ky::kExitUsage;
  }
  const std::vector<std::string_view> args(expanded.args.begin(), expanded.args.end());
  ky::CommandLine command = ky::parseCommandLine(args);
  switch (command.action) {
    case ky::CommandLine::Action::Help:
      return print(ky::platform::kStandardOutputFd, ky::helpText());
    case ky::CommandLine::Action::Version:
      return print(ky::platform::kStandardOutputFd, ky::versionText());
    case ky::CommandLine::Action::UsageError:
      ky::tellLine(std::string(ky::kProgram) + ": " + command.error);
      return ky::kExitUsage;
    case ky::CommandLine::Action::Convert:
    case ky::CommandLine::Action::Reverse:
      break;
  }

  const bool reverse = command.action == ky::CommandLine::Action::Reverse;
  // The argument files are read by the run too, so both sets of options carry them into runFiles
  // for the check below.
  command.options.argumentFiles = expanded.files;
  command.reverse.argumentFiles = expanded.files;
  // An output on a file the run reads or writes otherwise would lose it: refused before anything
  // is read.
  const ky::RunFiles files =
      reverse ? ky::runFiles(command.reverse) : ky::runFiles(command.options);
  const std::optional<std::string> problem =
      !reverse && command.options.depfile ? ky::ruleNameProblem(files) : std::nullopt;
  // A name that a make rule cannot hold is reported first; fileClash runs only when there is no
  // such problem.
  if (const auto refused = problem ? problem : ky::fileClash(files)) {
    ky::tellLine(*refused);
    return ky::kExitUsage;
  }
  if (reverse) return ky::runReverse(command.reverse);
  if (command.options.watch) return ky::runWatch(command.options);
  return ky::runConvert(command.options);
}
