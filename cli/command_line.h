#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "cli/reverse_options.h"

namespace ky {

struct CommandLine {
  enum class Action { Convert, Reverse, Help, Version, UsageError };
  Action action = Action::UsageError;
  ConvertOptions options;  // for Convert
  ReverseOptions reverse;  // for Reverse
  std::string error;       // for UsageError: one line, without the program name
};

// Parses the arguments that follow the program name, through the option table. Never throws for
// bad input: a usage error is a result.
CommandLine parseCommandLine(std::span<const std::string_view> args);

std::string helpText();
std::string versionText();

}  // namespace ky
