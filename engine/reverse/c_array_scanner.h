#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reverse/sprite_text_scanner.h"

namespace ky {

// Reads a C source of sprite arrays (--lang c) into the lines SpriteTextScanner makes of the
// assembler text of the same words: each line of an array's elements a dc.w line (a dc.l line in
// an array of unsigned long), the size element of a Genlib sprite (0x2002 alone on its line) a
// dc.b 32,2 line. In arrays of 32-bit rows, the arrays that start Graphlib's blocks ("clair",
// "fonce", "mask", or the first sprite's name with the block's tag) give the blocks' titles, and
// a run of rows between comments, empty lines and array bounds that holds 33 rows a sprite,
// each sprite's first being 0x00200004, has size lines. Comments, preprocessor lines and
// declarations without elements are skipped.
class CArrayScanner {
 public:
  explicit CArrayScanner(std::string_view text);

  // Reads the next line into out; false once the text is done. Throws SpriteTextError naming the
  // line for C that does not read as arrays of numbers.
  bool next(ScannedLine& out);
  int line() const { return line_; }

 private:
  struct Entry {
    int line;
    ScannedLine scanned;
  };

  void readLine();
  const char* declaration(const char* p, const char* end, bool& marker);
  const char* element(const char* p, const char* end, DataLine& values);
  void arrayStart(std::string_view name);
  void dataLine(const DataLine& values);
  void flushRun();
  [[noreturn]] void fail(const std::string& reason) const;

  const char* p_;
  const char* end_;
  int line_ = 0;     // the line of the last entry handed out
  int reading_ = 0;  // the line being read
  bool inComment_ = false;
  bool inArray_ = false;
  bool needComma_ = false;
  int bits_ = 16;
  int arrays32_ = 0;
  std::string base_;  // the first sprite's name in Graphlib's arrays, without the block's tag
  std::vector<Entry> run_;
  std::deque<Entry> ready_;
};

}  // namespace ky
