#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/colour_options.h"
#include "cli/sheet_options.h"
#include "engine/convert_settings.h"

namespace ky {

// What one run of ky-convert is asked to do.
struct ConvertOptions {
  ConvertSettings settings;           // spriteNames holds only the names given
  std::vector<std::string> pictures;  // stacked in this order; "-" is standard input
  std::optional<std::string> output;  // standard output when empty ("-o -")
  bool strict = false;
  int jobs = 0;          // threads to convert on; 0: the hardware threads
  bool colours = false;  // the colour table instead of the text
  SheetOptions sheet;    // grids and how the size is found
  ColourOptions colour;  // the user's shades, snapping, the preview

  bool nameFromFile = false;               // each picture's sprites named after its file
  std::optional<std::string> depfile;      // -M: a make rule from the target to the pictures
  std::optional<std::string> depTarget;    // -MT: the rule's target instead of -o's file
  bool depPhony = false;                   // -MP: a rule with no prerequisites for each picture
  bool watch = false;                      // convert again each time a picture is saved
  std::optional<std::string> header;       // --lang c: the declarations' file
  bool binaryToStandardOutput = false;     // --binary -o -: refused on a terminal
  std::optional<std::string> shadesFile;   // the palette file --shades read, if it named one
  std::vector<std::string> argumentFiles;  // the @files the command line was read from
};

// The settings for a sheet of `count` sprites: per-sprite names past the last one given are the
// names the window lists after opening.
ConvertSettings settingsForSheet(const ConvertOptions& options, int count);

}  // namespace ky
