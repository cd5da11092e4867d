/*
 * Turns what a census and a sprite-name check found into French text for the user: warnings, lines
 * on snapped colours, a table of colours, and a report with such lines added. A census holds only
 * colours and counts, so each function here judges the colours again with judgeColour; the
 * matching passed in must be the one the census was taken with, or the text and anyVisible would
 * disagree. Colours keep the census order, so the most frequent come first and a cap on lines
 * drops the rarest. The functions share no state and return new strings.
 */
#include "picture/colours/diagnostic_text.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "engine/labels/label_rules.h"
#include "engine/quoting.h"
#include "engine/shades.h"
#include "picture/colours/colour_kind.h"

namespace ky {
namespace {

std::string number(std::int64_t n) {
  return std::to_string(n);
}

// "1 pixel" / "2 pixels": French counts 0 and 1 as singular.
std::string counted(std::int64_t n, std::string_view one, std::string_view many) {
  return number(n) + " " + std::string(n > 1 ? many : one);
}

// The alpha byte is ignored, so callers can pass a 0xAARRGGBB colour as it is: 0xFFC0C0C0 gives
// "192,192,192".
std::string rgbText(std::uint32_t rgb) {
  return number((rgb >> 16) & 0xFF) + "," + number((rgb >> 8) & 0xFF) + "," + number(rgb & 0xFF);
}

std::string shadeText(PixelClass shade, const ShadeSet& shades) {
  return std::string(shadeOf(shade).name) + " " + rgbText(shadeRgb(shade, shades));
}

// "du blanc 255,255,255 et du gris clair 192,192,192": the shades a colour is in reach of.
std::string shadesInReach(std::uint8_t inReach, const ShadeSet& shades) {
  std::vector<std::string> names;
  // Bit i stands for kShades[i], as judgeColour sets it: 0b0110 names the second and third shades.
  for (std::size_t i = 0; i < kShades.size(); ++i)
    if ((inReach >> i) & 1u) names.push_back("du " + shadeText(kShades[i].pixelClass, shades));
  std::string text;
  // Nothing before the first name, " et " before the last and a comma before the others; with two
  // names the second is the last, so no comma appears.
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " et " : ", ") + names[i];
  return text;
}

std::string firstPixel(const ColourCount& c) {
  // Sprite 0: a grid's cell that is not converted.
  const std::string at = "x " + number(c.x) + ", y " + number(c.y);
  return c.sprite > 0 ? at + ", sprite " + number(c.sprite) : at;
}

// Expects a colour for which worthWarning holds. The last branch takes whatever is neither
// AmbiguousSnap nor NearShade for a translucent shade, so an opaque or unrelated colour would get
// a wrong sentence; colourWarnings filters before calling.
std::string colourLine(const ColourCount& c, const ColourMatching& matching) {
  const ColourVerdict verdict = judgeColour(c.argb, matching);
  const bool many = c.pixels > 1;
  std::string line = "Attention: " + counted(c.pixels, "pixel", "pixels");
  // Handled apart and returned early: several shades are in reach, so the line lists them from
  // inReach instead of naming verdict.shade, which holds only the first, and the advice mentions
  // --snap.
  if (verdict.kind == ColourKind::AmbiguousSnap) {
    line += " de couleur " + rgbText(c.argb) + ", à " + number(matching.snap) + " près " +
            shadesInReach(verdict.inReach, matching.shades) + ",";
    line += many ? " sont transparents (premier: " : " est transparent (";
    return line + firstPixel(c) + "); redessinez-" + (many ? "les" : "le") +
           " dans l'une des teintes ou réduisez --snap.";
  }
  if (verdict.kind == ColourKind::NearShade) {
    line += " de couleur " + rgbText(c.argb) + ", proche du " +
            shadeText(verdict.shade, matching.shades) + ",";
  } else {
    // The alpha is 1 to 254 here: judgeColour gives NoColour for 0 and Shade for 255 before this
    // kind can come up.
    line += " " + shadeText(verdict.shade, matching.shades) + " d'opacité " + number(c.argb >> 24) +
            " sur 255";
  }
  line += many ? " sont transparents (premier: " : " est transparent (";
  line += firstPixel(c) + "); ";
  // What was most likely meant: the shade itself, exact and opaque.
  if (verdict.kind == ColourKind::NearShade)
    return line + (many ? "repeignez-les en " : "repeignez-le en ") +
           std::string(shadeOf(verdict.shade).name) + " exact.";
  return line + (many ? "rendez-les opaques." : "rendez-le opaque.");
}

// Sums up the colours past the cap. The number of colours, not of pixels, sets the agreement:
// three colours of 5, 2 and 1 pixels give "3 autres couleurs de ce genre (8 pixels)", while one
// colour of 8 pixels stays singular. The list must not be empty, which colourWarnings checks.
std::string restLine(const std::vector<ColourCount>& rest) {
  std::int64_t pixels = 0;
  for (const ColourCount& c : rest) pixels += c.pixels;
  const bool many = rest.size() > 1;
  return "Attention: " +
         counted(static_cast<std::int64_t>(rest.size()), "autre couleur", "autres couleurs") +
         " de ce genre (" + counted(pixels, "pixel", "pixels") + ") " +
         (many ? "sont aussi transparentes; repeignez-les en teintes exactes et opaques."
               : "est aussi transparente; repeignez-la en teinte exacte et opaque.");
}

std::string characterName(char c) {
  switch (c) {
    case ' ':
      return "une espace";
    case ';':
      return "un point-virgule";
    case ',':
      return "une virgule";
    case ':':
      return "un deux-points";
    case '\'':
      return "une apostrophe";
    case '"':
      return "un guillemet";
    case '|':
      return "une barre verticale";
    default:
      break;
  }
  if (c >= '0' && c <= '9') return "un chiffre";
  // The cast matters where char is signed: the bytes of an accented letter, 0x80 and up, would be
  // negative there and pass for control characters.
  if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "un caractère de contrôle";
  return "le caractère " + quoted(std::string(1, c));
}

std::string badNameLine(const BadSpriteName& bad) {
  const bool many = bad.lastSprite > bad.firstSprite;
  const std::string sprites =
      many ? "sprites " + number(bad.firstSprite) + " à " + number(bad.lastSprite)
           : "sprite " + number(bad.firstSprite);
  // The shared ending agrees with the number of sprites. The TooLong case leaves it out, since
  // there the label fails only if another one begins with the same bytes.
  const std::string_view fails = many ? ": ses lignes d'étiquette ne s'assembleront pas."
                                      : ": sa ligne d'étiquette ne s'assemblera pas.";
  switch (bad.fault) {
    case NameFault::Reserved:
      return "Attention: l'étiquette " + quoted(bad.name) + " (" + sprites +
             ") est un nom réservé de l'assembleur (registre ou section)" + std::string(fails);
    case NameFault::FirstCharacter:
      return "Attention: le nom " + quoted(bad.name) + " (" + sprites + ") commence par " +
             characterName(bad.character) + std::string(fails);
    case NameFault::TooLong:
      // The size is in bytes, the unit of the limit it is compared with, so an accented UTF-8
      // letter counts for two or more.
      return "Attention: l'étiquette " + shownToken(bad.name) + " (" + sprites + ") a " +
             number(static_cast<std::int64_t>(bad.name.size())) + " octets: A68k n'en garde que " +
             number(static_cast<std::int64_t>(kA68kLabelBytes)) +
             " et s'arrêtera sur « Duplicate Symbol » si une autre commence pareil; raccourcissez "
             "le nom.";
    case NameFault::Character:
      break;
  }
  return "Attention: le nom " + quoted(bad.name) + " (" + sprites + ") contient " +
         characterName(bad.character) + std::string(fails);
}

// "1 et 3", "1, 3 et 5", "1, 2, 3, 4, 5 et 7 autres".
std::string spriteList(const std::vector<int>& sprites) {
  constexpr std::size_t kListed = 5;
  // Needs at least two sprites, since one is kept for after "et". Six sprites are all named, five
  // and then "et 6"; from seven on, five are named and the rest counted. The remainder is thus 2
  // or more, and the plural "autres" always fits.
  const std::size_t listed = sprites.size() > kListed + 1 ? kListed : sprites.size() - 1;
  std::string text;
  for (std::size_t i = 0; i < listed; ++i) text += (i > 0 ? ", " : "") + number(sprites[i]);
  if (listed + 1 == sprites.size()) return text + " et " + number(sprites.back());
  return text + " et " + number(static_cast<std::int64_t>(sprites.size() - listed)) + " autres";
}

std::string duplicateLine(const DuplicateLabel& duplicate) {
  return "Attention: l'étiquette " + quoted(duplicate.name) + " est donnée aux sprites " +
         spriteList(duplicate.sprites) + ": l'assembleur s'arrêtera sur « Duplicate Symbol ».";
}

// At most kWarningLines lines of items, then one line saying how many are left.
template <typename Item, typename Line>
void appendCapped(std::vector<std::string>& lines, const std::vector<Item>& items, Line line,
                  std::string_view restOne, std::string_view restMany) {
  // The cap applies to each list on its own, and the closing line comes on top of it. Taking the
  // smaller of the two sizes also keeps the unsigned subtraction below from wrapping.
  const std::size_t shown = std::min(items.size(), kWarningLines);
  for (std::size_t i = 0; i < shown; ++i) lines.push_back(line(items[i]));
  if (const std::size_t rest = items.size() - shown; rest > 0)
    lines.push_back("Attention: et " + number(static_cast<std::int64_t>(rest)) + " " +
                    std::string(rest > 1 ? restMany : restOne) + ".");
}

// Display width of UTF-8 text: one column a character.
std::size_t columns(std::string_view text) {
  // Counts the bytes that do not continue a character (those not of the form 10xxxxxx): "foncé" is
  // 6 bytes but 5 columns. Padding by size() would shift the cells after an accented word.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void cell(std::string& out, std::string_view text, std::size_t width, bool right = false) {
  // The widths are unsigned, so they are compared before subtracting. Text wider than its cell is
  // not cut; it pushes the rest of the row to the right.
  const std::string pad(width > columns(text) ? width - columns(text) : 0, ' ');
  out += right ? pad + std::string(text) : std::string(text) + pad;
  out += "  ";
}

std::string colourCell(std::uint32_t argb) {
  const std::uint32_t alpha = argb >> 24;
  if (alpha == 0) return "aucune (alpha 0)";
  return alpha == 0xFF ? rgbText(argb) : rgbText(argb) + " alpha " + number(alpha);
}

std::string_view className(const ColourVerdict& verdict) {
  switch (verdict.kind) {
    case ColourKind::Shade:
      return shadeOf(verdict.shade).name;
    case ColourKind::Snapped:
      return "rapprochée";
    case ColourKind::AmbiguousSnap:
      return "ambiguë";
    case ColourKind::NearShade:
      return "proche";
    case ColourKind::TranslucentShade:
      return "non opaque";
    case ColourKind::NoColour:
      return "sans couleur";
    case ColourKind::Other:
      break;
  }
  return "transparent";
}

void tableRow(std::string& out, std::string_view colour, std::string_view pixels,
              std::string_view kind, std::string_view near, std::string_view first) {
  // 21 columns hold the longest colour text, "255,255,255 alpha 254", and 12 hold "sans couleur".
  // The last cell is not padded, so rows end without trailing spaces.
  cell(out, colour, 21);
  cell(out, pixels, 10, true);
  cell(out, kind, 12);
  cell(out, near, 10);
  out.append(first).append("\n");
}

}  // namespace

std::vector<std::string> colourWarnings(const ColourCensus& census) {
  return colourWarnings(census, ColourMatching{});
}

std::vector<std::string> colourWarnings(const ColourCensus& census,
                                        const ColourMatching& matching) {
  std::vector<std::string> lines;
  // Tests the shades alone, not matching.isStandard(): with Ky's shades and a --snap the message
  // still names Ky's four.
  if (!census.anyVisible && matching.shades.isStandard()) {
    lines.emplace_back(
        "Attention: aucun pixel n'est visible (blanc, gris clair, gris foncé ou noir exacts): "
        "tous les sprites sont vides; peignez-les dans ces quatre teintes.");
  } else if (!census.anyVisible) {
    // The user's own shades, each with its colour: Ky's grays are not what they drew in.
    std::string shades;
    for (std::size_t i = 0; i < kShades.size(); ++i) {
      shades += i == 0 ? "" : i + 1 == kShades.size() ? " ou " : ", ";
      shades += shadeText(kShades[i].pixelClass, matching.shades);
    }
    lines.push_back("Attention: aucun pixel n'est visible (" + shades +
                    " exacts, les teintes de --shades): tous les sprites sont vides; peignez-les "
                    "dans ces quatre teintes ou donnez à --shades celles de l'image.");
  }
  // Filtered again because a census may hold more than warnings: takeCensus keeps every colour,
  // and warningCensus also keeps the snapped ones.
  std::vector<ColourCount> warned;
  std::copy_if(
      census.colours.begin(), census.colours.end(), std::back_inserter(warned),
      [&](const ColourCount& c) { return worthWarning(judgeColour(c.argb, matching).kind); });
  const std::size_t shown = std::min(warned.size(), kWarningLines);
  for (std::size_t i = 0; i < shown; ++i) lines.push_back(colourLine(warned[i], matching));
  if (shown < warned.size())
    lines.push_back(restLine({warned.begin() + static_cast<std::ptrdiff_t>(shown), warned.end()}));
  return lines;
}

std::vector<std::string> nameWarnings(const SpriteNameCheck& check, int count) {
  std::vector<std::string> lines;
  if (check.unusedNames > 0) {
    const bool many = check.unusedNames > 1;
    lines.push_back(
        "Attention: " +
        counted(static_cast<std::int64_t>(check.unusedNames), "nom donné", "noms donnés") +
        " par --sprite-name " + (many ? "ne servent pas" : "ne sert pas") + ": la planche " +
        (count > 1 ? "n'a que " + number(count) + " sprites." : "n'a qu'un sprite."));
  }
  appendCapped(lines, check.badNames, badNameLine, "autre nom de ce genre",
               "autres noms de ce genre");
  appendCapped(lines, check.duplicates, duplicateLine, "autre étiquette donnée deux fois",
               "autres étiquettes données plusieurs fois");
  return lines;
}

// One line for each snapped colour, with no cap and no "Attention", as these pixels are visible.
// The result is empty without snapping, since judgeColour then never gives Snapped.
std::vector<std::string> snapLines(const ColourCensus& census, const ColourMatching& matching) {
  std::vector<std::string> lines;
  for (const ColourCount& c : census.colours) {
    const ColourVerdict verdict = judgeColour(c.argb, matching);
    if (verdict.kind != ColourKind::Snapped) continue;
    const bool many = c.pixels > 1;
    lines.push_back(counted(c.pixels, "pixel", "pixels") + " de couleur " + rgbText(c.argb) +
                    (many ? " lus" : " lu") + " en " + shadeText(verdict.shade, matching.shades) +
                    " (--snap " + number(matching.snap) + ")");
  }
  return lines;
}

std::string censusTable(const ColourCensus& census) {
  return censusTable(census, ColourMatching{});
}

std::string censusTable(const ColourCensus& census, const ColourMatching& matching) {
  std::string out;
  tableRow(out, "couleur", "pixels", "classe", "proche de", "premier pixel");
  for (const ColourCount& c : census.colours) {
    const ColourVerdict verdict = judgeColour(c.argb, matching);
    // A colour that is exactly a shade leaves this cell empty, its name being in the class column
    // already. For an ambiguous colour only the first shade in reach is shown.
    const bool near = worthWarning(verdict.kind) || verdict.kind == ColourKind::Snapped;
    tableRow(out, colourCell(c.argb), number(c.pixels), className(verdict),
             near ? shadeOf(verdict.shade).name : std::string_view(), firstPixel(c));
  }
  return out;
}

std::string withWarnings(std::string report, const std::vector<std::string>& lines) {
  // A blank line sets the first warning apart from the report, and the others follow line by line.
  // Nothing is added after the last, and with no lines the report comes back unchanged.
  for (std::size_t i = 0; i < lines.size(); ++i)
    report.append(i == 0 ? "\r\n\r\n" : "\r\n").append(lines[i]);
  return report;
}

}  // namespace ky
