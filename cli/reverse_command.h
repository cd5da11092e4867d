#pragma once

#include <optional>
#include <string>

#include "engine/reverse/sprite_text_reader.h"
#include "engine/shade_set.h"
#include "picture/files/input_bytes.h"

namespace ky {

// What `ky-convert --reverse` is asked to do.
struct ReverseOptions {
  std::string text;                   // the assembler text; "-" is standard input
  std::optional<std::string> output;  // the bitmap; standard output when empty
  bool standardOutputChosen = false;  // -o -: standard output even when it is a terminal
  LayoutOptions layout;               // what is left unset is found from the text
  int jobs = 0;                       // threads to read on; 0: the hardware threads
  int columns = 1;                    // sprites side by side in the bitmap (--columns)
  bool binary = false;                // the text is --binary's raw bytes
  ShadeSet shades;                    // the colours the bitmap draws the shades in (--shades)
};

// Reads the assembler text and writes the bitmap of its sprites. Returns the exit status; on
// failure one line on standard error names the file (and the line of the text that is wrong) and
// nothing is written: an existing output file is left as it was.
int runReverse(const ReverseOptions& options);

// The same once the text is open: input holds it, subject names it in messages. A mapped file
// that changed while it was read is refused, whatever its bytes made.
int reverseInput(const InputBytes& input, const std::string& subject,
                 const ReverseOptions& options);

}  // namespace ky
