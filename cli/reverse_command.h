#pragma once

#include <optional>
#include <string>

#include "engine/sprite_text_reader.h"

namespace ky {

// What `ky-convert --reverse` is asked to do.
struct ReverseOptions {
  std::string text;                   // the assembler text; "-" is standard input
  std::optional<std::string> output;  // the bitmap; standard output when empty
  LayoutOptions layout;               // what is left unset is found from the text
  int jobs = 0;                       // threads to read on; 0: the hardware threads
  bool binary = false;                // the text is --binary's raw bytes
};

// Reads the assembler text and writes the bitmap of its sprites. Returns the exit status; on
// failure one line on standard error names the file (and the line of the text that is wrong) and
// nothing is written: an existing output file is left as it was.
int runReverse(const ReverseOptions& options);

}  // namespace ky
