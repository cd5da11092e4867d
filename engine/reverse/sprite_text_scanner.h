#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ky {

enum class Directive { Byte, Word, Long };  // dc.b, dc.w, dc.l

// "dc.b", "dc.w", "dc.l".
std::string_view directiveName(Directive directive);

// The values of one dc.b/dc.w/dc.l line, each within the directive's width. Only the first four
// are kept; count tells how many there were.
struct DataLine {
  Directive directive = Directive::Word;
  int count = 0;
  std::array<std::uint32_t, 4> values{};
};

// What one line of assembler text holds: a label (without its colon), data, both or neither.
struct ScannedLine {
  std::string_view label;
  bool hasData = false;
  DataLine data;
};

// Splits assembler text into lines and reads each one's label and dc.b/dc.w/dc.l values, in one
// pass over the text without copying it. Knows nothing of layouts.
class SpriteTextScanner {
 public:
  explicit SpriteTextScanner(std::string_view text);
  // The lines of a part of a text that starts at a line start, numbered from 1 within the part;
  // unlike a whole text, a byte order mark there is not skipped.
  static SpriteTextScanner part(std::string_view lines);

  // Reads the next line that is not empty into out; false once the text is done. Reads as GNU as
  // --mri and A68k do: a label starts in the first column, a directive after a space or tab;
  // operands end at the first space (the rest is a comment); ';' and a line's first '*' start a
  // comment. Throws SpriteTextError naming the line for a value that does not parse or is too
  // wide, a missing value the assembler would take as zero, or a line it cannot read.
  bool next(ScannedLine& out);
  // The 1-based number of the line last read; 0 before the first.
  int line() const { return line_; }
  // Where the next line starts (the end once the text is done).
  const char* position() const { return p_; }

 private:
  SpriteTextScanner(const char* begin, const char* end) : p_(begin), end_(end) {}

  const char* kyDataLine(const char* p, DataLine& out) const;
  const char* fields(const char* p, ScannedLine& out) const;
  const char* directive(const char* p, std::string_view token, DataLine& out) const;
  const char* value(const char* p, std::uint32_t max, std::string_view directive,
                    std::uint32_t& out) const;
  [[noreturn]] void badValue(const char* start, std::uint32_t max, std::string_view directive,
                             bool tooWide) const;
  const char* lineEnd(const char* p) const;
  const char* skipEmptyLines(const char* p);
  [[noreturn]] void fail(const std::string& reason) const;

  const char* p_;
  const char* end_;
  int line_ = 0;
};

}  // namespace ky
