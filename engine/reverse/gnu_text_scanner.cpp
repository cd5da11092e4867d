#include "engine/reverse/gnu_text_scanner.h"

#include <cstring>
#include <optional>

#include "engine/reverse/sprite_text_error.h"
#include "engine/reverse/text_tokens.h"

namespace ky {
namespace {

struct GnuDirective {
  std::string_view name;
  Directive directive;
};
constexpr GnuDirective kDirectives[] = {{".byte", Directive::Byte},
                                        {".word", Directive::Word},
                                        {".short", Directive::Word},
                                        {".long", Directive::Long}};

bool endsToken(char c) {
  return isBlank(c) || c == '|' || c == '\n' || c == ':';
}
bool endsValue(char c) {
  return isBlank(c) || c == '|' || c == '\n' || c == ',';
}

std::optional<GnuDirective> directiveOf(std::string_view token) {
  for (const GnuDirective& d : kDirectives)
    if (equalsIgnoringCase(token, d.name)) return d;
  return std::nullopt;
}

}  // namespace

GnuTextScanner::GnuTextScanner(std::string_view text)
    : p_(textStart(text)), end_(text.data() + text.size()) {}

void GnuTextScanner::fail(const std::string& reason) const {
  throw SpriteTextError(line_, reason);
}

const char* GnuTextScanner::values(const char* p, Directive directive, std::string_view name,
                                   DataLine& out) const {
  const std::uint32_t max = directive == Directive::Byte   ? 0xFF
                            : directive == Directive::Word ? 0xFFFF
                                                           : 0xFFFFFFFF;
  out.directive = directive;
  out.count = 0;
  p = skipBlanks(p, end_);
  for (;;) {
    const char* start = p;
    std::uint32_t v = 0;
    bool wide = false;
    const char* after = readCStyleLiteral(p, end_, v, wide);
    const std::string_view token(
        start, static_cast<std::size_t>(tokenEnd(start, end_, endsValue) - start));
    if (token.empty()) fail("valeur manquante dans une ligne " + std::string(name));
    if (after == start || (after != end_ && !endsValue(*after)))
      fail("valeur illisible " + shownToken(token));
    if (wide || v > max) {
      fail("valeur " + shownToken(token) + " trop grande pour " + std::string(name) + " (" +
           std::to_string(max == 0xFF     ? 8
                          : max == 0xFFFF ? 16
                                          : 32) +
           " bits)");
    }
    if (out.count < static_cast<int>(out.values.size()))
      out.values[static_cast<std::size_t>(out.count)] = v;
    ++out.count;
    p = skipBlanks(after, end_);
    if (p == end_ || *p != ',') break;
    p = skipBlanks(p + 1, end_);
  }
  if (p != end_ && *p != '\n' && *p != '|') {
    const std::string_view rest(
        p, static_cast<std::size_t>(tokenEnd(p, end_, [](char c) { return c == '\n'; }) - p));
    fail("texte inattendu " + shownToken(rest) + " après les valeurs");
  }
  return p;
}

// The labels and the directive of one line, up to its end or its comment.
const char* GnuTextScanner::fields(const char* p, ScannedLine& out) const {
  for (;;) {
    p = skipBlanks(p, end_);
    if (p == end_ || *p == '\n' || *p == '|') return p;
    const char* e = tokenEnd(p, end_, endsToken);
    const std::string_view token(p, static_cast<std::size_t>(e - p));
    if (e != end_ && *e == ':' && !token.empty()) {
      if (out.label.empty()) out.label = token;
      p = e + 1;
      continue;
    }
    if (const auto d = directiveOf(token)) {
      out.hasData = true;
      return values(e, d->directive, d->name, out.data);
    }
    fail("directive inconnue " +
         shownToken(token.empty() ? std::string_view(p, e == end_ ? 0 : 1) : token));
  }
}

bool GnuTextScanner::next(ScannedLine& out) {
  if (p_ == end_) return false;
  ++line_;
  out.label = {};
  out.hasData = false;
  const char* p = *p_ == '#' ? p_ : fields(p_, out);  // '#' at a line's start: a comment
  const void* eol = std::memchr(p, '\n', static_cast<std::size_t>(end_ - p));
  p_ = eol != nullptr ? static_cast<const char*>(eol) + 1 : end_;
  return true;
}

}  // namespace ky
