#pragma once

#include <string>

#include "cli/reverse_options.h"
#include "picture/files/input_bytes.h"

namespace ky {

// Reads the assembler text and writes the bitmap of its sprites. Returns the exit status; on
// failure one line on standard error names the file (and the line of the text that is wrong) and
// nothing is written: an existing output file is left as it was.
int runReverse(const ReverseOptions& options);

// The same once the text is open: input holds it, subject names it in messages. A mapped file
// that changed while it was read is refused, whatever its bytes made.
int reverseInput(const InputBytes& input, const std::string& subject,
                 const ReverseOptions& options);

}  // namespace ky
