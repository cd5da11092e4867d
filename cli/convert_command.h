#pragma once

#include "cli/options.h"

namespace ky {

// ky-convert's exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 1;
inline constexpr int kExitUsage = 2;

// Reads the picture, reports sheet warnings on standard error, and writes the text the window's
// Create would show. Returns the exit status; nothing reaches the output unless it is kExitOk.
int runConvert(const ConvertOptions& options);

}  // namespace ky
