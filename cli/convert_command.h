#pragma once

#include <cstddef>

#include "cli/options.h"

namespace ky {

// ky-convert's exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 1;
inline constexpr int kExitUsage = 2;

// Reads the picture, reports sheet warnings on standard error, and writes the text the window's
// Create would show. Returns the exit status; nothing reaches the output unless it is kExitOk.
int runConvert(const ConvertOptions& options);

// What one conversion of a run made.
struct RunOutcome {
  int status = kExitBadInput;
  int sprites = 0;
  std::size_t warnings = 0;
};

// One conversion, its messages told, its text (and dependency file) written: runConvert but for
// --watch, which runs it again each time a picture is saved.
RunOutcome convertOnce(const ConvertOptions& options);

}  // namespace ky
