#include "cli/shade_palette.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "engine/quoting.h"
#include "engine/saved_text.h"
#include "picture/files/input_bytes.h"
#include "picture/files/io_error.h"

namespace ky {
namespace {

// A palette of four colours is a few hundred bytes; a megabyte is plainly something else.
constexpr std::size_t kMaxPaletteBytes = std::size_t{1} << 20;

bool endsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

std::string_view trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// "RRGGBB" or "#RRGGBB".
std::optional<std::uint32_t> hexValue(std::string_view text) {
  if (text.starts_with('#')) text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : c >= 'a' && c <= 'f'                      ? c - 'a' + 10
                      : c >= 'A' && c <= 'F'                      ? c - 'A' + 10
                                                                  : -1;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

// "R G B" (and maybe a name after): three whole numbers from 0 to 255 apart by spaces or tabs.
std::optional<std::uint32_t> decimalTriple(std::string_view line) {
  std::uint32_t value = 0;
  for (int i = 0; i < 3; ++i) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    int n = 0;
    std::size_t digits = 0;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])) &&
           digits < 4)
      n = 10 * n + (line[digits++] - '0');
    if (digits == 0 || n > 255) return std::nullopt;
    line.remove_prefix(digits);
    if (!line.empty() && line.front() != ' ' && line.front() != '\t') return std::nullopt;
    value = value << 8 | static_cast<std::uint32_t>(n);
  }
  return value;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    out.push_back(trimmed(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

std::string badLine(std::string_view name, std::size_t line, std::string_view text) {
  return quoted(name) + ", ligne " + std::to_string(line) + ": couleur illisible " + quoted(text);
}

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n > 1 ? many : one);
}

}  // namespace

std::string hexColour(std::uint32_t rgb) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "#%06X", rgb & 0xFFFFFFu);
  return text.data();
}

std::optional<PaletteForm> paletteForm(std::string_view value) {
  if (endsWithNoCase(value, ".gpl")) return PaletteForm::Gimp;
  if (endsWithNoCase(value, ".pal")) return PaletteForm::Jasc;
  if (endsWithNoCase(value, ".hex")) return PaletteForm::Hex;
  return std::nullopt;
}

std::variant<std::vector<std::uint32_t>, std::string> paletteColours(PaletteForm form,
                                                                     std::string_view text,
                                                                     std::string_view name) {
  const std::vector<std::string_view> all = lines(withoutByteOrderMark(text));
  std::vector<std::uint32_t> colours;
  std::size_t first = 0;
  if (form == PaletteForm::Gimp) {
    if (all.empty() || all[0] != "GIMP Palette")
      return quoted(name) + " n'est pas une palette GIMP: sa première ligne n'est pas " +
             quoted("GIMP Palette");
    first = 1;
  } else if (form == PaletteForm::Jasc) {
    if (all.empty() || all[0] != "JASC-PAL")
      return quoted(name) + " n'est pas une palette JASC: sa première ligne n'est pas " +
             quoted("JASC-PAL");
    first = 3;  // the version, then the count, which the colours that follow are checked against
  }
  if (const std::size_t nul = lineWithNul(text); nul != 0)
    return quoted(name) + ", ligne " + std::to_string(nul) +
           ": octet nul, une palette est du texte: vérifiez le fichier";
  for (std::size_t i = first; i < all.size(); ++i) {
    const std::string_view line = all[i];
    if (line.empty()) continue;
    if (form == PaletteForm::Gimp &&
        (line.starts_with('#') || line.starts_with("Name:") || line.starts_with("Columns:")))
      continue;
    const auto colour = form == PaletteForm::Hex ? hexValue(line) : decimalTriple(line);
    if (!colour) return badLine(name, i + 1, line);
    colours.push_back(*colour);
  }
  if (form == PaletteForm::Jasc) {
    const std::string declared = all.size() > 2 ? std::string(all[2]) : std::string();
    if (declared != std::to_string(colours.size()))
      return quoted(name) + " annonce " + quoted(declared) + " couleurs mais en contient " +
             std::to_string(colours.size()) + ": corrigez le nombre de sa troisième ligne";
  }
  return colours;
}

std::variant<std::vector<std::uint32_t>, std::string> listedColours(std::string_view list) {
  std::vector<std::uint32_t> colours;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view item = trimmed(list.substr(0, comma));
    const auto colour = hexValue(item);
    if (!colour)
      return "couleur invalide " + quoted(item) +
             " (#RRGGBB ou RRGGBB, séparées par des virgules, ou un fichier .gpl, .pal ou .hex)";
    colours.push_back(*colour);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return colours;
}

std::variant<ShadeSet, std::string> shadesFrom(const std::vector<std::uint32_t>& colours,
                                               std::string_view source) {
  if (colours.size() != 4)
    return counted(colours.size(), "couleur", "couleurs") + " " + std::string(source) +
           ", il en faut exactement 4 (blanc, gris clair, gris foncé, noir)";
  ShadeSet shades;
  std::copy(colours.begin(), colours.end(), shades.rgb.begin());
  std::stable_sort(shades.rgb.begin(), shades.rgb.end(),
                   [](std::uint32_t a, std::uint32_t b) { return lightness(a) > lightness(b); });
  for (std::size_t i = 0; i + 1 < shades.rgb.size(); ++i) {
    if (shades.rgb[i] == shades.rgb[i + 1])
      return hexColour(shades.rgb[i]) + " est deux fois parmi les couleurs " + std::string(source) +
             ": il en faut quatre différentes; remplacez l'une des deux";
    if (lightness(shades.rgb[i]) == lightness(shades.rgb[i + 1]))
      return hexColour(shades.rgb[i]) + " et " + hexColour(shades.rgb[i + 1]) +
             " ont la même clarté (luma 0,299 R + 0,587 G + 0,114 B): l'ordre du plus clair au "
             "plus foncé ne les départage pas; changez l'une des deux";
  }
  return shades;
}

std::variant<ShadeSet, std::string> parseShades(std::string_view value, FileKinds kinds) {
  const std::optional<PaletteForm> form = paletteForm(value);
  if (!form) {
    auto colours = listedColours(value);
    if (auto* error = std::get_if<std::string>(&colours)) return std::move(*error);
    const auto& listed = std::get<std::vector<std::uint32_t>>(colours);
    return shadesFrom(listed, listed.size() == 1 ? "donnée" : "données");
  }
  const std::string path(value);
  std::string text;
  try {
    const InputBytes bytes = InputBytes::readFile(path, kMaxPaletteBytes, kinds);
    text.assign(reinterpret_cast<const char*>(bytes.bytes().data()), bytes.bytes().size());
  } catch (const IoError& e) {
    return quoted(path) + ": " + e.what();
  }
  auto colours = paletteColours(*form, text, path);
  if (auto* error = std::get_if<std::string>(&colours)) return std::move(*error);
  return shadesFrom(std::get<std::vector<std::uint32_t>>(colours), "dans " + quoted(path));
}

}  // namespace ky
