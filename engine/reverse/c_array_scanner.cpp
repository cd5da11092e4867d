#include "engine/reverse/c_array_scanner.h"

#include <cstring>

#include "engine/ascii.h"
#include "engine/c_source.h"
#include "engine/reverse/sprite_text_error.h"
#include "engine/reverse/text_tokens.h"
#include "engine/sprite_header.h"

namespace ky {
namespace {

constexpr std::uint32_t kGraphlibSizeElement = 0x00200004;  // dc.w 32,4
constexpr std::uint32_t kGenlibSizeElement = 0x2002;        // dc.b 32,2
constexpr std::size_t kRowsWithSizeLine = 33;

bool isIdentifierChar(char c) {
  return isAsciiAlnum(c) || c == '_';
}
std::string_view tokenAt(const char* p, const char* end) {
  const char* e = p;
  while (e != end && !isBlank(*e) && *e != ',' && *e != '}') ++e;
  return {p, static_cast<std::size_t>(e == p && p != end ? 1 : e - p)};
}

// The width of the elements a declaration's words give, or 0 for a type that is not one.
int elementBits(std::string_view word, int bits) {
  if (word == "short" || word == "uint16_t") return 16;
  if (word == "long" || word == "uint32_t") return 32;
  if (word == "const" || word == "static" || word == "extern" || word == "volatile" ||
      word == "unsigned" || word == "int")
    return bits;
  return -1;
}

}  // namespace

CArrayScanner::CArrayScanner(std::string_view text)
    : p_(textStart(text)), end_(text.data() + text.size()) {}

void CArrayScanner::fail(const std::string& reason) const {
  throw SpriteTextError(reading_, reason);
}

// Graphlib's blocks start at their title's array or at the first sprite's one with its tag.
void CArrayScanner::arrayStart(std::string_view name) {
  if (bits_ != 32) return;
  int block = -1;
  for (int b = 0; b < 3 && block < 0; ++b) {
    if (name == cIdentifier(kGraphlibBlockLabels[b]) ||
        (!base_.empty() && name == base_ + std::string(kGraphlibTags[b])))
      block = b;
  }
  if (arrays32_++ == 0 && block < 0) {
    block = 0;
    base_ = name;
    if (base_.size() > 1 && base_.ends_with(kGraphlibTags[0])) base_.pop_back();
  }
  if (block < 0) return;
  Entry title{reading_, {}};
  title.scanned.label = kGraphlibBlockLabels[block];
  ready_.push_back(title);
}

void CArrayScanner::dataLine(const DataLine& values) {
  Entry entry{reading_, {}};
  entry.scanned.hasData = true;
  entry.scanned.data = values;
  if (bits_ == 32) {
    run_.push_back(entry);
    return;
  }
  if (values.count == 1 && values.values[0] == kGenlibSizeElement)
    entry.scanned.data = {Directive::Byte, 2, {32, 2, 0, 0}};
  ready_.push_back(entry);
}

// A run of 33 rows a sprite, each sprite's first the size element, holds size lines.
void CArrayScanner::flushRun() {
  const std::size_t n = run_.size();
  bool sized = n % kRowsWithSizeLine == 0 && n % 32 != 0;
  for (std::size_t i = 0; i < n && sized; ++i) {
    const DataLine& d = run_[i].scanned.data;
    sized = d.count == 1 && (i % kRowsWithSizeLine != 0 || d.values[0] == kGraphlibSizeElement);
  }
  for (std::size_t i = 0; i < n; ++i) {
    Entry& entry = run_[i];
    if (sized && i % kRowsWithSizeLine == 0)
      entry.scanned.data = {Directive::Word, 2, {32, 4, 0, 0}};
    ready_.push_back(entry);
  }
  run_.clear();
}

// "const unsigned short name[] = {" and the like; a declaration without elements is skipped.
const char* CArrayScanner::declaration(const char* p, const char* end, bool& marker) {
  int bits = 0;
  std::string_view name;
  for (;;) {
    p = skipBlanks(p, end);
    const char* e = p;
    while (e != end && isIdentifierChar(*e)) ++e;
    if (e == p) break;
    const std::string_view word(p, static_cast<std::size_t>(e - p));
    const int b = elementBits(word, bits);
    if (b < 0) {
      if (!name.empty()) fail("type de tableau inconnu " + shownToken(name));
      name = word;
    } else {
      bits = b;
    }
    p = e;
  }
  if (p == end || *p != '[' || name.empty())
    fail("texte C inattendu " + shownToken(tokenAt(p, end)));
  if (bits == 0) fail("tableau " + shownToken(name) + " ni unsigned short ni unsigned long");
  p = skipBlanks(p + 1, end);
  while (p != end && *p >= '0' && *p <= '9') ++p;
  p = skipBlanks(p, end);
  if (p == end || *p != ']') fail("texte C inattendu " + shownToken(tokenAt(p, end)));
  p = skipBlanks(p + 1, end);
  if (p != end && *p == ';') return p + 1;  // a declaration elsewhere defined
  if (p == end || *p != '=') fail("texte C inattendu " + shownToken(tokenAt(p, end)));
  p = skipBlanks(p + 1, end);
  if (p == end || *p != '{') fail("texte C inattendu " + shownToken(tokenAt(p, end)));
  if (bits_ == 32) flushRun();
  bits_ = bits;
  arrayStart(name);
  inArray_ = true;
  needComma_ = false;
  marker = true;
  return p + 1;
}

const char* CArrayScanner::element(const char* p, const char* end, DataLine& values) {
  const std::string_view token = tokenAt(p, end);
  if (needComma_) fail("virgule manquante avant " + shownToken(token));
  std::uint32_t v = 0;
  bool wide = false;
  const char* e = readCStyleLiteral(p, end, v, wide);
  while (e != p && e != end && (*e == 'u' || *e == 'U' || *e == 'l' || *e == 'L')) ++e;
  if (e == p || (e != end && !isBlank(*e) && *e != ',' && *e != '}' && *e != '/'))
    fail("valeur illisible " + shownToken(token));
  const std::uint32_t max = bits_ == 16 ? 0xFFFF : 0xFFFFFFFF;
  if (wide || v > max) {
    fail("valeur " + shownToken(token) + " trop grande pour unsigned " +
         (bits_ == 16 ? "short (16 bits)" : "long (32 bits)"));
  }
  if (values.count < static_cast<int>(values.values.size()))
    values.values[static_cast<std::size_t>(values.count)] = v;
  ++values.count;
  needComma_ = true;
  return e;
}

void CArrayScanner::readLine() {
  ++reading_;
  const void* eol = std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_));
  const char* end = eol != nullptr ? static_cast<const char*>(eol) : end_;
  const char* p = p_;
  p_ = eol != nullptr ? end + 1 : end_;
  DataLine values;
  values.directive = bits_ == 16 ? Directive::Word : Directive::Long;
  bool marker = skipBlanks(p, end) == end;  // an empty line
  bool first = true;
  for (;; first = false) {
    if (inComment_) {
      const char* close = p;
      while (close != end && !(*close == '*' && close + 1 != end && close[1] == '/')) ++close;
      if (close == end) break;
      inComment_ = false;
      p = close + 2;
    }
    p = skipBlanks(p, end);
    if (p == end) break;
    if (end - p >= 2 && p[0] == '/' && (p[1] == '/' || p[1] == '*')) {
      marker = true;
      if (p[1] == '/') break;
      inComment_ = true;
      p += 2;
      continue;
    }
    if (!inArray_) {
      if (first && *p == '#') break;  // the preprocessor's
      if (*p == ';') {
        ++p;
        continue;
      }
      p = declaration(p, end, marker);
      continue;
    }
    if (*p == ',') {
      if (!needComma_) fail("virgule de trop");
      needComma_ = false;
      ++p;
    } else if (*p == '}') {
      inArray_ = false;
      marker = true;
      ++p;
    } else {
      values.directive = bits_ == 16 ? Directive::Word : Directive::Long;
      p = element(p, end, values);
    }
  }
  if (values.count > 0) {
    dataLine(values);
  } else if (marker && bits_ == 32) {
    flushRun();
  }
  if (!inArray_ && bits_ == 32 && values.count > 0) flushRun();
}

bool CArrayScanner::next(ScannedLine& out) {
  while (ready_.empty()) {
    if (p_ == end_) {
      if (inArray_) fail("tableau non fermé par « }; » à la fin du texte");
      if (inComment_) fail("commentaire non fermé à la fin du texte");
      flushRun();
      if (ready_.empty()) return false;
      break;
    }
    readLine();
  }
  line_ = ready_.front().line;
  out = ready_.front().scanned;
  ready_.pop_front();
  return true;
}

}  // namespace ky
