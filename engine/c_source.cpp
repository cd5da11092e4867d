#include "engine/c_source.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "engine/ascii.h"
#include "engine/quoting.h"

namespace ky {
namespace {

constexpr std::string_view kEol = "\r\n";

// Latin letters with an accent, as UTF-8, and the ASCII they lose it to.
struct Unaccented {
  std::string_view letter;
  std::string_view ascii;
};
constexpr Unaccented kUnaccented[] = {
    {"à", "a"}, {"â", "a"}, {"ä", "a"},  {"á", "a"}, {"ã", "a"}, {"å", "a"},  {"æ", "ae"},
    {"ç", "c"}, {"é", "e"}, {"è", "e"},  {"ê", "e"}, {"ë", "e"}, {"î", "i"},  {"ï", "i"},
    {"í", "i"}, {"ì", "i"}, {"ñ", "n"},  {"ô", "o"}, {"ö", "o"}, {"ó", "o"},  {"ò", "o"},
    {"õ", "o"}, {"ø", "o"}, {"œ", "oe"}, {"ù", "u"}, {"û", "u"}, {"ü", "u"},  {"ú", "u"},
    {"ÿ", "y"}, {"ý", "y"}, {"ß", "ss"}, {"À", "A"}, {"Â", "A"}, {"Ä", "A"},  {"Á", "A"},
    {"Ã", "A"}, {"Å", "A"}, {"Æ", "AE"}, {"Ç", "C"}, {"É", "E"}, {"È", "E"},  {"Ê", "E"},
    {"Ë", "E"}, {"Î", "I"}, {"Ï", "I"},  {"Í", "I"}, {"Ì", "I"}, {"Ñ", "N"},  {"Ô", "O"},
    {"Ö", "O"}, {"Ó", "O"}, {"Ò", "O"},  {"Õ", "O"}, {"Ø", "O"}, {"Œ", "OE"}, {"Ù", "U"},
    {"Û", "U"}, {"Ü", "U"}, {"Ú", "U"},  {"Ý", "Y"}};

constexpr std::string_view kKeywords[] = {
    "auto",     "break",  "case",   "char",     "const",     "continue", "default",  "do",
    "double",   "else",   "enum",   "extern",   "float",     "for",      "goto",     "if",
    "inline",   "int",    "long",   "register", "restrict",  "return",   "short",    "signed",
    "sizeof",   "static", "struct", "switch",   "typedef",   "union",    "unsigned", "void",
    "volatile", "while",  "_Bool",  "_Complex", "_Imaginary"};

bool asciiLetterOrDigit(char c) {
  return isAsciiAlnum(c);
}

// The length of the UTF-8 sequence that starts with lead (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// A path without its folder.
std::string_view fileName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void appendNumber(std::string& out, std::size_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

std::string cArrayLabel(HeaderVariant variant, int block, std::string_view name) {
  if (name.empty()) return {};
  std::string label(name);
  if (variant == HeaderVariant::Graphlib) label += kGraphlibTags[block];
  return label;
}

namespace {

// The identifier of sprite n's array, appended without a string of its own where the label is one
// already, as most are: this runs for every sprite.
void appendArrayName(std::string& out, HeaderVariant variant, int block, std::string_view name) {
  const std::string_view tag = variant == HeaderVariant::Graphlib ? kGraphlibTags[block] : "";
  const std::size_t start = out.size();
  out += name;
  out += tag;
  const std::string_view appended = std::string_view(out).substr(start);
  const bool plain =
      (appended.front() < '0' || appended.front() > '9') &&
      std::all_of(appended.begin(), appended.end(),
                  [](char c) { return asciiLetterOrDigit(c) || c == '_'; }) &&
      std::find(std::begin(kKeywords), std::end(kKeywords), appended) == std::end(kKeywords);
  if (plain) return;
  const std::string identifier = cIdentifier(appended);
  out.replace(start, std::string::npos, identifier);
}

}  // namespace

std::string_view cBlockLabel(HeaderVariant variant, int block) {
  return variant == HeaderVariant::Graphlib ? kGraphlibBlockLabels[block] : "sprites";
}

namespace {

// The words of one sprite in one block, its size line included.
std::size_t spriteWords(const ConvertSettings& settings, HeaderVariant variant) {
  switch (variant) {
    case HeaderVariant::Sprite16:
      return 16 * (settings.masked ? 3 : 2);
    case HeaderVariant::Genlib:
      return 32 * 4 + (settings.sizeLines ? 1 : 0);
    case HeaderVariant::Graphlib:
      break;
  }
  return 32 + (settings.sizeLines ? 1 : 0);
}

}  // namespace

HeaderVariant headerVariant(const ConvertSettings& settings) {
  if (settings.size == SpriteSize::Small) return HeaderVariant::Sprite16;
  return settings.format == TargetFormat::Genlib ? HeaderVariant::Genlib : HeaderVariant::Graphlib;
}

std::string cIdentifier(std::string_view label) {
  std::string id;
  id.reserve(label.size() + 1);
  for (std::size_t i = 0; i < label.size();) {
    const char c = label[i];
    if (asciiLetterOrDigit(c) || c == '_') {
      id += c;
      ++i;
      continue;
    }
    const std::size_t length =
        std::min(sequenceLength(static_cast<unsigned char>(c)), label.size() - i);
    const std::string_view sequence = label.substr(i, length);
    const auto known = std::find_if(std::begin(kUnaccented), std::end(kUnaccented),
                                    [&](const Unaccented& u) { return u.letter == sequence; });
    id += known != std::end(kUnaccented) ? known->ascii : "_";
    i += length;
  }
  if (id.empty() || (id.front() >= '0' && id.front() <= '9')) id.insert(id.begin(), '_');
  if (std::find(std::begin(kKeywords), std::end(kKeywords), id) != std::end(kKeywords)) id += '_';
  return id;
}

std::string_view cElementType(HeaderVariant variant) {
  return variant == HeaderVariant::Graphlib ? "unsigned long" : "unsigned short";
}

void appendCArrayLead(std::string& out, const ConvertSettings& settings, HeaderVariant variant,
                      int block, int n, std::string_view name) {
  const bool labelled = !name.empty();
  if (labelled) {
    if (n > 1) out += "};\r\n\r\n";
    out += "const ";
    out += cElementType(variant);
    out += ' ';
    appendArrayName(out, variant, block, name);
    out += "[] = {\r\n";
  }
  if (!settings.comment.empty()) {
    out += "\t/* ";
    // The comment must not end the C comment early.
    std::string_view rest = settings.comment;
    for (auto end = rest.find("*/"); end != std::string_view::npos; end = rest.find("*/")) {
      out += rest.substr(0, end);
      out += "* /";
      rest.remove_prefix(end + 2);
    }
    out += rest;
    out += " n\u00B0";
    appendNumber(out, static_cast<std::size_t>(n));
    out += " */\r\n";
  } else if (!labelled && n > 1) {
    out += kEol;
  }
}

std::string cBlockTitle(const ConvertSettings& settings, HeaderVariant variant, int block) {
  std::string title;
  if (block == 0 && !settings.cHeader.empty()) {
    // By its name alone, as the header beside it or on the include path.
    title += "#include \"" + std::string(fileName(settings.cHeader)) + "\"\r\n\r\n";
  }
  if (block > 0) title += "};\r\n\r\n";
  if (cArrayLabel(variant, block, spriteName(settings, 1)).empty()) {
    title += "const ";
    title += cElementType(variant);
    title += ' ';
    title += cIdentifier(cBlockLabel(variant, block));
    title += "[] = {\r\n";
  }
  return title;
}

CHeaderMacros cHeaderMacros(std::string_view headerName) {
  std::string guard = cIdentifier(fileName(headerName));
  for (char& c : guard) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // '_' and a capital or another '_' starts a name C keeps for itself: "8bit.h" gives KY_8BIT_H.
  if (guard.starts_with('_')) guard.insert(0, "KY");
  std::string base = guard;
  if (base.ends_with("_H")) base.resize(base.size() - 2);
  return {guard, base + "_SPRITE_COUNT"};
}

std::optional<std::string> cIncludeProblem(std::string_view headerName) {
  headerName = fileName(headerName);
  const std::size_t at = headerName.find_first_of("\"\\\n\r");
  if (at == std::string_view::npos) return std::nullopt;
  return "--header: le nom " + quoted(headerName) + " contient " +
         quoted(headerName.substr(at, 1)) +
         ", qu'un #include ne peut pas écrire: renommez le fichier";
}

std::string cHeaderText(const ConvertSettings& settings, int count, std::string_view headerName) {
  const HeaderVariant variant = headerVariant(settings);
  const CHeaderMacros macros = cHeaderMacros(headerName);
  std::string text = "#ifndef " + macros.guard + "\r\n#define " + macros.guard +
                     "\r\n\r\n#define " + macros.count + " ";
  appendNumber(text, static_cast<std::size_t>(std::max(count, 0)));
  text += "\r\n\r\n";
  const std::size_t words = spriteWords(settings, variant);
  const int blocks = variant == HeaderVariant::Graphlib ? 3 : 1;
  std::string name;
  for (int block = 0; block < blocks; ++block) {
    // Each array runs from its label to the next one.
    std::string array = cArrayLabel(variant, block, spriteName(settings, 1));
    if (array.empty()) array = cBlockLabel(variant, block);
    std::size_t length = 0;
    const auto declare = [&] {
      text += "extern const ";
      text += cElementType(variant);
      text += ' ';
      text += cIdentifier(array);
      text += '[';
      appendNumber(text, length);
      text += "];\r\n";
    };
    for (int n = 1; n <= count; ++n) {
      name.clear();
      appendSpriteName(name, settings, n);
      if (n > 1 && !name.empty()) {
        declare();
        array = cArrayLabel(variant, block, name);
        length = 0;
      }
      length += words;
    }
    if (count > 0) declare();
  }
  text += "\r\n#endif\r\n";
  return text;
}

}  // namespace ky
