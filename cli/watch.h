#pragma once

#include <cstddef>
#include <string>

#include "cli/options.h"

namespace ky {

// --watch: converts, then converts again each time one of the files it read (a picture, an
// @file, the palette) is saved, whether the editor rewrites the file or renames a new one over
// it, a burst of writes counting once. Each
// run writes -o as any run does, so a failing one leaves the last good text; each ends in one
// line on standard error. SIGINT (Ctrl+C), SIGTERM and SIGHUP end it after the run under way,
// with status 0. Returns the exit status.
int runWatch(const ConvertOptions& options);

// What the line a run ends in says after its time: "ships.s: 12 sprites, 1 avertissement", or
// for a failed run what became of the text.
std::string watchResultLine(const std::string& output, bool succeeded, int sprites,
                            std::size_t warnings);

}  // namespace ky
