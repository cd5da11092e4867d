#include "engine/reverse/sprite_text_scanner.h"

#include <cstring>
#include <optional>
#include <string>

#include "engine/ascii.h"
#include "engine/quoting.h"
#include "engine/reverse/sprite_text_error.h"
#include "engine/reverse/text_tokens.h"
#include "engine/row_bits.h"
#include "engine/saved_text.h"

namespace ky {
namespace {

constexpr std::uint64_t kLimit = 0xFFFFFFFFu;  // no directive is wider

bool endsToken(char c) {
  return isBlank(c) || c == ';' || c == '\n';
}
bool endsValue(char c) {
  return endsToken(c) || c == ',';
}

std::optional<Directive> directiveOf(std::string_view token) {
  if (token.size() != 4 || asciiLower(token[0]) != 'd' || asciiLower(token[1]) != 'c' ||
      token[2] != '.')
    return std::nullopt;
  switch (asciiLower(token[3])) {
    case 'b':
      return Directive::Byte;
    case 'w':
      return Directive::Word;
    case 'l':
      return Directive::Long;
    default:
      return std::nullopt;
  }
}

// The eight binary digits at p as one byte, the first digit on top; false unless all eight are.
bool eightBinaryDigits(const char* p, std::uint64_t& byte) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  if ((x & 0xFEFEFEFEFEFEFEFEull) != 0x3030303030303030ull) return false;
  byte = packBytes(x);
  return true;
}

// No directive is wider than 32 bits: past them only the excess is noted.
void keep32(std::uint64_t& v, bool& wide) {
  if (v <= kLimit) return;
  wide = true;
  v &= kLimit;
}

// Binary digits from p, eight at a time while they last.
const char* binaryDigits(const char* p, const char* end, std::uint64_t& v, bool& wide) {
  for (std::uint64_t byte; end - p >= 8 && eightBinaryDigits(p, byte); p += 8) {
    v = (v << 8) | byte;
    keep32(v, wide);
  }
  for (; p != end && (*p == '0' || *p == '1'); ++p) {
    v = (v << 1) | static_cast<std::uint64_t>(*p - '0');
    keep32(v, wide);
  }
  return p;
}

int digitValue(char c, int base) {
  int d = 99;
  if (c >= '0' && c <= '9')
    d = c - '0';
  else if (asciiLower(c) >= 'a' && asciiLower(c) <= 'f')
    d = asciiLower(c) - 'a' + 10;
  return d < base ? d : -1;
}

// Exactly `width` binary digits at p (a multiple of 8), or false.
bool exactBinary(const char* p, int width, std::uint32_t& v) {
  std::uint64_t bits = 0;
  for (int i = 0; i < width; i += 8) {
    std::uint64_t byte;
    if (!eightBinaryDigits(p + i, byte)) return false;
    bits = (bits << 8) | byte;
  }
  v = static_cast<std::uint32_t>(bits);
  return true;
}

const char* digits(const char* p, const char* end, int base, std::uint64_t& v, bool& wide) {
  if (base == 2) return binaryDigits(p, end, v, wide);
  for (int d; p != end && (d = digitValue(*p, base)) >= 0; ++p) {
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    keep32(v, wide);
  }
  return p;
}

}  // namespace

std::string_view directiveName(Directive directive) {
  switch (directive) {
    case Directive::Byte:
      return "dc.b";
    case Directive::Word:
      return "dc.w";
    case Directive::Long:
      break;
  }
  return "dc.l";
}

SpriteTextScanner::SpriteTextScanner(std::string_view text)
    : p_(withoutByteOrderMark(text).data()), end_(text.data() + text.size()) {}

SpriteTextScanner SpriteTextScanner::part(std::string_view lines) {
  return {lines.data(), lines.data() + lines.size()};
}

void SpriteTextScanner::fail(const std::string& reason) const {
  throw SpriteTextError(line_, reason);
}

const char* SpriteTextScanner::lineEnd(const char* p) const {
  // Most lines are read up to their end already.
  if (p != end_ && *p == '\n') return p;
  if (end_ - p > 1 && *p == '\r' && p[1] == '\n') return p + 1;
  const void* eol = std::memchr(p, '\n', static_cast<std::size_t>(end_ - p));
  return eol != nullptr ? static_cast<const char*>(eol) : end_;
}

const char* SpriteTextScanner::value(const char* p, std::uint32_t max, std::string_view directive,
                                     std::uint32_t& out) const {
  const char* start = p;
  int base = 10;
  if (p != end_ && (*p == '%' || *p == '$')) base = *p++ == '%' ? 2 : 16;
  std::uint64_t v = 0;
  bool wide = false;
  const char* after = digits(p, end_, base, v, wide);
  if (after == p || (after != end_ && !endsValue(*after))) badValue(start, max, directive, false);
  if (wide || v > max) badValue(start, max, directive, true);
  out = static_cast<std::uint32_t>(v);
  return after;
}

void SpriteTextScanner::badValue(const char* start, std::uint32_t max, std::string_view directive,
                                 bool tooWide) const {
  const std::string_view token(start,
                               static_cast<std::size_t>(tokenEnd(start, end_, endsValue) - start));
  if (tooWide) {
    fail("valeur " + shownToken(token) + " trop grande pour " + std::string(directive) + " (" +
         std::to_string(max == 0xFF     ? 8
                        : max == 0xFFFF ? 16
                                        : 32) +
         " bits)");
  }
  if (token.empty()) fail("valeur manquante dans une ligne " + std::string(directive));
  fail("valeur illisible " + shownToken(token));
}

const char* SpriteTextScanner::directive(const char* p, std::string_view token,
                                         DataLine& out) const {
  const auto kind = directiveOf(token);
  if (!kind) fail("directive inconnue " + shownToken(token));
  out.directive = *kind;
  out.count = 0;
  const std::uint32_t max = *kind == Directive::Byte   ? 0xFF
                            : *kind == Directive::Word ? 0xFFFF
                                                       : 0xFFFFFFFF;
  const std::string_view name = directiveName(*kind);
  p = skipBlanks(p, end_);
  // As the assemblers read operands: they end at the first space, what follows is a comment.
  for (;;) {
    std::uint32_t v = 0;
    p = value(p, max, name, v);
    if (out.count < static_cast<int>(out.values.size()))
      out.values[static_cast<std::size_t>(out.count)] = v;
    ++out.count;
    if (p == end_ || *p != ',') break;
    ++p;
    // "1, 2": the assembler takes a zero for the missing value and the rest for a comment.
    if (p == end_ || endsValue(*p))
      fail("valeur manquante après une virgule dans une ligne " + std::string(name) +
           ": l'assembleur y mettrait un zéro");
  }
  return p;
}

// A data line exactly as Ky writes it (" dc.w" or " dc.l", TAB, full-width binary literals), read
// without the general path's token by token steps; nullptr for any other line, which then takes
// the general path.
const char* SpriteTextScanner::kyDataLine(const char* p, DataLine& out) const {
  if (end_ - p < 7 || std::memcmp(p, " dc.", 4) != 0 || p[5] != '\t' ||
      (p[4] != 'w' && p[4] != 'l'))
    return nullptr;
  const int width = p[4] == 'w' ? 16 : 32;
  out.directive = width == 16 ? Directive::Word : Directive::Long;
  out.count = 0;
  p += 6;
  for (;;) {
    if (out.count == static_cast<int>(out.values.size()) || end_ - p < 1 + width || *p != '%' ||
        !exactBinary(p + 1, width, out.values[static_cast<std::size_t>(out.count)]))
      return nullptr;
    ++out.count;
    p += 1 + width;
    if (p == end_ || *p != ',') break;
    ++p;
  }
  if (p == end_ || *p == '\n' || (*p == '\r' && end_ - p > 1 && p[1] == '\n')) return p;
  return nullptr;
}

// The label and the directive of one line, up to its end or its comment.
const char* SpriteTextScanner::fields(const char* p, ScannedLine& out) const {
  const bool labelled = p != end_ && !endsToken(*p);  // something at the start of the line
  for (bool first = true;; first = false) {
    p = skipBlanks(p, end_);
    if (p == end_ || *p == '\n' || *p == ';') return p;
    if (first && *p == '*') return p;  // an indented comment line
    const bool label = first && labelled;
    const char* e =
        tokenEnd(p, end_, [label](char c) { return endsToken(c) || (label && c == ':'); });
    std::string_view token(p, static_cast<std::size_t>(e - p));
    p = e;
    bool colon = false;
    if (p != end_ && *p == ':') {
      ++p;
      colon = true;
    } else if (token.size() > 1 && token.back() == ':') {  // an indented label
      token.remove_suffix(1);
      colon = true;
    }
    if (!colon && directiveOf(token)) {
      // At the start of a line the assemblers take it for a label, and its values for junk.
      if (first && labelled)
        fail("directive " + shownToken(token) +
             " en début de ligne: l'assembleur la lit comme une étiquette (la décaler d'une "
             "espace ou d'une tabulation)");
      out.hasData = true;
      return directive(p, token, out.data);
    }
    if (out.label.empty() && (colon || (first && labelled))) {
      out.label = token;
      continue;
    }
    fail("directive inconnue " + shownToken(token));
  }
}

// Empty lines, LF or CR LF, in one tight loop: a text of nothing else costs no more than its bytes.
const char* SpriteTextScanner::skipEmptyLines(const char* p) {
  constexpr std::uint64_t kLf = 0x0A0A0A0A0A0A0A0Aull;
  constexpr std::uint64_t kCrLf = 0x0A0D0A0D0A0D0A0Dull;  // "\r\n" four times, read little-endian
  for (;;) {
    // Eight bytes at a time while they are all line ends.
    for (std::uint64_t x; end_ - p >= 8; p += 8) {
      std::memcpy(&x, p, 8);
      if (x == kLf) {
        line_ += 8;
      } else if (x == kCrLf) {
        line_ += 4;
      } else {
        break;
      }
    }
    if (p != end_ && *p == '\n') {
      ++p;
    } else if (end_ - p > 1 && *p == '\r' && p[1] == '\n') {
      p += 2;
    } else {
      return p;
    }
    ++line_;
  }
}

bool SpriteTextScanner::next(ScannedLine& out) {
  p_ = skipEmptyLines(p_);
  if (p_ == end_) return false;
  ++line_;
  out.label = {};
  out.hasData = false;
  const char* p = kyDataLine(p_, out.data);
  if (p != nullptr)
    out.hasData = true;
  else
    p = *p_ == '*' ? p_ : fields(p_, out);  // '*' starts a comment line
  p = lineEnd(p);
  p_ = p == end_ ? p : p + 1;
  return true;
}

}  // namespace ky
