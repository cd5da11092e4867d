#pragma once

#include <string>
#include <string_view>

#include "engine/reverse/sprite_text_scanner.h"

namespace ky {

// Reads assembler text in GNU as's own syntax for m68k (--syntax gnu) into the same lines as
// SpriteTextScanner: labels with a colon, .byte/.word/.short/.long in any case, values 0x…, 0b…,
// octal 0… or decimal, comments after '|' and lines starting with '#'.
class GnuTextScanner {
 public:
  explicit GnuTextScanner(std::string_view text);

  // Reads the next line into out; false once the text is done. Throws SpriteTextError naming the
  // line for a value that does not parse or is too wide, or a line it cannot read.
  bool next(ScannedLine& out);
  int line() const { return line_; }

 private:
  const char* fields(const char* p, ScannedLine& out) const;
  const char* values(const char* p, Directive directive, std::string_view name,
                     DataLine& out) const;
  [[noreturn]] void fail(const std::string& reason) const;

  const char* p_;
  const char* end_;
  int line_ = 0;
};

}  // namespace ky
