#include <string>
#include <string_view>
#include <vector>

#include "cli/argument_files.h"
#include "cli/convert_command.h"
#include "cli/diagnostics.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/reverse_command.h"
#include "platform/file_calls.h"
#include "platform/process_setup.h"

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
  ky::platform::prepareProcess();
  const std::vector<std::string> arguments = ky::platform::programArguments(argc, argv);
  const std::vector<std::string_view> given(arguments.begin(), arguments.end());
  const ky::ExpandedArguments expanded = ky::expandArgumentFiles(given);
  if (expanded.error) {
    print(ky::platform::kStandardErrorFd,
          std::string(ky::kProgram) + ": " + *expanded.error + " (voir ky-convert --help)\n");
    return ky::kExitUsage;
  }
  const std::vector<std::string_view> args(expanded.args.begin(), expanded.args.end());
  const ky::CommandLine command = ky::parseCommandLine(args);
  switch (command.action) {
    case ky::CommandLine::Action::Help:
      return print(ky::platform::kStandardOutputFd, ky::helpText());
    case ky::CommandLine::Action::Version:
      return print(ky::platform::kStandardOutputFd, ky::versionText());
    case ky::CommandLine::Action::UsageError:
      print(ky::platform::kStandardErrorFd,
            std::string(ky::kProgram) + ": " + command.error + "\n");
      return ky::kExitUsage;
    case ky::CommandLine::Action::Convert:
    case ky::CommandLine::Action::Reverse:
      break;
  }

  if (command.action == ky::CommandLine::Action::Reverse) return ky::runReverse(command.reverse);
  return ky::runConvert(command.options);
}
