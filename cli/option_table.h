#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "engine/notation.h"
#include "engine/shade_set.h"

namespace ky {

// What the options of one command line have said, before the checks that need all of them.
struct GivenOptions {
  ConvertOptions convert;
  bool reverse = false;
  bool help = false;
  bool version = false;
  bool binary = false;
  OutputKind language = OutputKind::Assembler;
  bool sizeGiven = false;
  bool formatGiven = false;
  bool outputGiven = false;  // -o, even -o -
  bool outputDash = false;   // the last -o given is -o -
  int columns = 1;           // --reverse --columns
};

// What an option's value is.
enum class ValueKind {
  Flag,          // none
  Word,          // one of the words of the row's metavar, "16|32"
  Number,        // a whole number from 1 to the row's max
  File,          // a file name, not empty, never "-"
  FileOrStream,  // a file name, not empty; "-" for a standard stream
  Target,        // a make target, not empty
  Text,          // a text of the header lines (no control characters, UTF-8)
  Colours,       // --shades: four colours or a palette file
};

// Which way of ky-convert an option applies to. Alone: --help and --version, which end the parse.
enum class Mode { Forward, Reverse, Both, Alone };

// The sprite size whose layouts an option shapes.
enum class Layout { Any, Size16, Size32 };

// Another option, or a value of one, as the messages name it ("--lang c"), and whether the
// command line holds it.
struct Condition {
  std::string_view text;
  bool (*holds)(const GivenOptions&);
};

// The option's value once its kind has accepted it.
struct OptionValue {
  std::string_view text;
  std::size_t word = 0;  // Word: its place among the metavar's words
  int number = 0;        // Number
  ShadeSet shades;       // Colours
};

// The options a row is refused beside.
using Exclusions = std::array<const Condition*, 2>;

// One option: how it is spelt, what its value is, where it applies, what it needs beside it, how
// it sets the run's options, and its help.
struct OptionRow {
  std::string_view longName;
  std::string_view shortName;  // empty when none
  std::string_view alias;      // another long spelling, empty when none
  ValueKind kind;
  std::string_view metavar;  // what --help calls the value; a Word's words
  int max;                   // a Number's largest
  Mode mode;
  Layout layout;
  const Condition* needs;                          // given only beside this one, or nothing
  const Exclusions* excludedBy;                    // or nothing
  void (*set)(GivenOptions&, const OptionValue&);  // the value, accepted, into the options
  std::string_view help;                           // one paragraph, wrapped by helpOptions
};

std::span<const OptionRow> optionTable();

// The row of an option spelt as on the command line (--colors, -o), or nothing.
const OptionRow* findOption(std::string_view name);

// How the messages name a row: its short name (the compilers' -M, -MT, -MP), else its long one.
std::string_view displayName(const OptionRow& row);

// Every spelling of the row: long, short, alias.
std::vector<std::string_view> spellings(const OptionRow& row);

// A Word row's words, in the metavar's order.
std::vector<std::string_view> words(const OptionRow& row);

// Reads `value` for the row as its kind asks, writes it into the options; the words of a usage
// error (starting with the name as written) when it is wrong.
std::optional<std::string> applyValue(GivenOptions& given, const OptionRow& row,
                                      std::string_view name, std::string_view value);

// The usage error for the first row of `given` (in the order given) that does not fit with the
// rest: given for the other way, for the other sprite size, beside an option that excludes it or
// without the one it needs. `size`: the sprite size the layout options must fit, if known.
std::optional<std::string> misfit(const GivenOptions& options,
                                  std::span<const OptionRow* const> given,
                                  std::optional<SpriteSize> size);

// "ky-convert --reverse [--size 16|32] … TEXTE", wrapped at 80 columns under its first word.
std::string reverseUsage();

// The Options section of --help: a row a paragraph, its names on the left.
std::string helpOptions();

}  // namespace ky
