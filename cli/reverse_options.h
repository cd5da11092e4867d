#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/reverse/sprite_text_reader.h"
#include "engine/shade_set.h"

namespace ky {

// What `ky-convert --reverse` is asked to do.
struct ReverseOptions {
  std::string text;                        // the assembler text; "-" is standard input
  std::optional<std::string> output;       // the bitmap; standard output when empty
  bool standardOutputChosen = false;       // -o -: standard output even when it is a terminal
  LayoutOptions layout;                    // what is left unset is found from the text
  int jobs = 0;                            // threads to read on; 0: the hardware threads
  int columns = 1;                         // sprites side by side in the bitmap (--columns)
  bool binary = false;                     // the text is --binary's raw bytes
  ShadeSet shades;                         // the colours the bitmap draws the shades in (--shades)
  std::optional<std::string> shadesFile;   // the palette file --shades read, if it named one
  std::vector<std::string> argumentFiles;  // the @files the command line was read from
};

}  // namespace ky
