#pragma once

#include <cstddef>
#include <string>

#include "cli/exit_status.h"
#include "cli/options.h"

namespace ky {

// Reads the pictures, reports sheet warnings on standard error, and writes the text the window's
// Create would show. Returns the exit status; nothing reaches the outputs unless it is kExitOk.
int runConvert(const ConvertOptions& options);

// What one conversion of a run made.
struct RunOutcome {
  int status = kExitBadInput;
  int sprites = 0;
  std::size_t warnings = 0;
  std::string failedOutput;  // the option ("-o", "-M"…) whose file was not written, if that failed
};

// One conversion, its messages told, its outputs written and put in place together: runConvert
// but for --watch, which runs it again each time a file it read is saved.
RunOutcome convertOnce(const ConvertOptions& options);

}  // namespace ky
