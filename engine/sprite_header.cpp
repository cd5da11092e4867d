#include "engine/sprite_header.h"

#include <algorithm>
#include <charconv>

namespace ky {
namespace {

constexpr std::string_view kEol = "\r\n";
constexpr std::string_view kNumberSign = " n\u00B0";

void appendNumber(std::string& out, int n) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

void appendSpriteName(std::string& out, const ConvertSettings& settings, int n) {
  if (settings.naming == NamingMode::PerSprite) {
    const auto index = static_cast<std::size_t>(n - 1);
    // A list shorter than the sheet leaves the rest unnamed rather than reading past it.
    if (n >= 1 && index < settings.spriteNames.size()) out += settings.spriteNames[index];
    return;
  }
  if (settings.generalName.empty()) return;
  out += settings.generalName;
  appendNumber(out, n);
}

std::string spriteName(const ConvertSettings& settings, int n) {
  std::string name;
  appendSpriteName(name, settings, n);
  return name;
}

int headerLineCount(const ConvertSettings& settings, HeaderVariant variant, int n,
                    std::string_view name) {
  if (settings.comment.empty() && name.empty() && n <= 1) return 0;
  return variant == HeaderVariant::Graphlib ? 3 : 1;
}

void appendHeaderLine(std::string& out, const ConvertSettings& settings, HeaderVariant variant,
                      int accumulator, int n, std::string_view name, char commentMark) {
  const std::string_view comment = settings.comment;
  const bool graphlib = variant == HeaderVariant::Graphlib;
  const std::string_view tag = graphlib ? kGraphlibTags[accumulator] : std::string_view();
  if (!name.empty()) {
    out += name;
    out += tag;
    out += ':';
    if (!comment.empty()) {
      out += "        ";
      out += commentMark;
      out += ' ';
      if (graphlib) {
        out += tag;
        out += ' ';
      }
    }
  } else if (!comment.empty()) {
    out += "      ";
    out += commentMark;
    if (graphlib) {
      out += ' ';
      out += tag;
      out += "  ";
    } else {
      out += variant == HeaderVariant::Sprite16 ? "   " : " ";
    }
  }
  if (!comment.empty()) {
    out += comment;
    out += kNumberSign;
    appendNumber(out, n);
  }
  out += kEol;
}

std::vector<std::string> buildHeader(const ConvertSettings& settings, HeaderVariant variant, int n,
                                     std::string_view name) {
  std::vector<std::string> lines(
      static_cast<std::size_t>(headerLineCount(settings, variant, n, name)));
  for (std::size_t i = 0; i < lines.size(); ++i)
    appendHeaderLine(lines[i], settings, variant, static_cast<int>(i), n, name);
  return lines;
}

std::size_t headerLineBound(const ConvertSettings& settings) {
  std::size_t name = settings.generalName.size() + 11;  // + the widest sprite number
  if (settings.naming == NamingMode::PerSprite) {
    name = 0;
    for (const std::string& entry : settings.spriteNames) name = std::max(name, entry.size());
  }
  // The widest layout: name, tag, ":        ; c ", comment, " n°", number, CR LF.
  return name + 1 + 13 + settings.comment.size() + kNumberSign.size() + 11 + kEol.size();
}

std::string_view defaultNameBase(std::string_view generalName) {
  return generalName.empty() ? std::string_view("sprite") : generalName;
}

std::vector<std::string> defaultSpriteNames(std::string_view generalName, int count) {
  const std::string base(defaultNameBase(generalName));
  std::vector<std::string> names;
  if (count <= 0) return names;
  names.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) names.push_back(base + std::to_string(i));
  return names;
}

}  // namespace ky
