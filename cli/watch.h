#pragma once

#include <cstddef>
#include <string>

#include "cli/convert_command.h"
#include "cli/options.h"

namespace ky {

// --watch: converts, then converts again each time one of the files it read (a picture, an
// @file, the palette) is saved, whether the editor rewrites the file or renames a new one over
// it, a burst of writes counting once. Each
// run writes -o as any run does, so a failing one leaves the last good text; each ends in one
// line on standard error. SIGINT (Ctrl+C), SIGTERM and SIGHUP end it at once, mid-run too, what
// the run had half-written removed, with status 0. Returns the exit status.
int runWatch(const ConvertOptions& options);

// What a failed run of a watch could not do: read its pictures, read the palette, or write an
// output.
enum class WatchFailure { Picture, Palette, Output };

// What the line a run ends in says after its time: "ships.s: 12 sprites, 1 avertissement", or
// for a failed run what failed and what became of the text.
std::string watchResultLine(const std::string& output, const RunOutcome& outcome,
                            WatchFailure failure);

}  // namespace ky
