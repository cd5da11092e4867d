#include "sprite_text_reader.h"

#include <algorithm>
#include <array>

#include "sprite_text_scanner.h"

namespace ky {
namespace {

using LayoutSet = unsigned;

constexpr LayoutSet bit(TextLayout layout) {
  return 1u << static_cast<unsigned>(layout);
}
constexpr LayoutSet kSmall = bit(TextLayout::Sprite16Masked) | bit(TextLayout::Sprite16Unmasked);
constexpr LayoutSet kLarge = bit(TextLayout::Graphlib) | bit(TextLayout::Genlib);

constexpr std::array<std::string_view, 3> kTitles = {"clair", "fonc\u00E9", "mask"};

LayoutSet allowedLayouts(const LayoutOptions& options) {
  LayoutSet set = kSmall | kLarge;
  if (options.size) set &= *options.size == SpriteSize::Small ? kSmall : kLarge;
  if (options.format)
    set &=
        bit(*options.format == TargetFormat::Graphlib ? TextLayout::Graphlib : TextLayout::Genlib);
  if (options.masked)
    set &= bit(*options.masked ? TextLayout::Sprite16Masked : TextLayout::Sprite16Unmasked);
  if (set == 0) throw std::invalid_argument("options de disposition contradictoires");
  return set;
}

std::optional<TextLayout> onlyLayout(LayoutSet set) {
  for (const TextLayout l : {TextLayout::Sprite16Masked, TextLayout::Sprite16Unmasked,
                             TextLayout::Graphlib, TextLayout::Genlib})
    if (set == bit(l)) return l;
  return std::nullopt;
}

std::string describe(LayoutSet set) {
  if (const auto only = onlyLayout(set)) return std::string(layoutName(*only));
  if (set == kSmall) return "16×16";
  return "32×32";
}

std::string quoted(std::string_view text) {
  return "« " + std::string(text) + " »";
}

// Graphlib's block of each title: 0 light, 1 dark, 2 mask; -1 for any other label.
int titleBlock(std::string_view label) {
  for (std::size_t b = 0; b < kTitles.size(); ++b) {
    const std::string_view title = kTitles[b];
    if (label.size() != title.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < title.size() && same; ++i) {
      const auto c = static_cast<unsigned char>(label[i]);
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : label[i]) == title[i];
    }
    if (same) return static_cast<int>(b);
  }
  return -1;
}

std::string titleText(int block) {
  return quoted(std::string(kTitles[static_cast<std::size_t>(block)]) + ":");
}

// The state of one read: the layout once known, Graphlib's current block, the rows so far.
class Reader {
 public:
  Reader(LayoutSet allowed, std::uint64_t maxPixels)
      : allowed_(allowed), layout_(onlyLayout(allowed)), maxPixels_(maxPixels) {}

  void reserve(std::uint64_t rows) { rows_.reserve(static_cast<std::size_t>(rows)); }
  void label(std::string_view name, int line);
  void data(const DataLine& d, int line);
  SpritePlanes finish(std::string_view text, int lastLine);

 private:
  TextLayout detect(const DataLine& d, int line) const;
  bool maybeGraphlibSizeLine(const DataLine& d) const;
  void apply(const DataLine& d, int line);
  void sprite16(const DataLine& d, int line, bool masked);
  void genlib(const DataLine& d, int line);
  void graphlib(const DataLine& d, int line);
  void push(const RowBits& row, int line);
  [[noreturn]] void wrongLine(const DataLine& d, int line, int expected) const;
  void checkBlocks(int lastLine) const;

  LayoutSet allowed_;
  std::optional<TextLayout> layout_;
  std::uint64_t maxPixels_;
  int block_ = -1;
  std::array<int, 3> titleLine_{};
  std::array<std::size_t, 3> blockRows_{};
  std::array<int, 3> lastRowLine_{};
  std::vector<RowBits> rows_;
  std::optional<DataLine> pending_;  // a line whose layout the next one decides
  int pendingLine_ = 0;
};

void Reader::label(std::string_view name, int line) {
  const int b = titleBlock(name);
  if (b < 0 || (layout_ && *layout_ != TextLayout::Graphlib)) return;
  if (layout_ && titleLine_[static_cast<std::size_t>(b)] != 0)
    throw SpriteTextError(line, "bloc " + titleText(b) + " répété");
  block_ = b;
  titleLine_[static_cast<std::size_t>(b)] = line;
}

TextLayout Reader::detect(const DataLine& d, int line) const {
  TextLayout found;
  if (d.directive == Directive::Byte || (d.directive == Directive::Word && d.count == 4)) {
    found = TextLayout::Genlib;
  } else if (d.directive == Directive::Long) {
    found = TextLayout::Graphlib;
  } else if (d.count == 3) {
    found = TextLayout::Sprite16Masked;
  } else if (d.count == 2) {
    const bool unmasked = (allowed_ & bit(TextLayout::Sprite16Unmasked)) != 0;
    found = unmasked ? TextLayout::Sprite16Unmasked : TextLayout::Graphlib;
  } else {
    throw SpriteTextError(
        line, std::to_string(d.count) + " valeur(s) dans une ligne dc.w (2, 3 ou 4 attendues)");
  }
  if ((allowed_ & bit(found)) == 0) {
    throw SpriteTextError(line, "ligne au format " + std::string(layoutName(found)) + ", mais " +
                                    describe(allowed_) + " demandé");
  }
  return found;
}

bool Reader::maybeGraphlibSizeLine(const DataLine& d) const {
  const LayoutSet both = bit(TextLayout::Graphlib) | bit(TextLayout::Sprite16Unmasked);
  return block_ >= 0 && (allowed_ & both) == both && d.directive == Directive::Word &&
         d.count == 2 && d.values[0] == 32 && d.values[1] == 4;
}

void Reader::data(const DataLine& d, int line) {
  if (!layout_) {
    // " dc.w 32,4" under a title opens Graphlib or is the first row of a 16×16 sprite named like
    // the title: the next line tells.
    if (!pending_ && maybeGraphlibSizeLine(d)) {
      pending_ = d;
      pendingLine_ = line;
      return;
    }
    const bool graphlib = pending_ && d.directive == Directive::Long;
    layout_ = pending_ ? (graphlib ? TextLayout::Graphlib : TextLayout::Sprite16Unmasked)
                       : detect(d, line);
    if (pending_ && !graphlib) apply(*pending_, pendingLine_);
    pending_.reset();
  }
  apply(d, line);
}

void Reader::apply(const DataLine& d, int line) {
  switch (*layout_) {
    case TextLayout::Sprite16Masked:
      return sprite16(d, line, true);
    case TextLayout::Sprite16Unmasked:
      return sprite16(d, line, false);
    case TextLayout::Genlib:
      return genlib(d, line);
    case TextLayout::Graphlib:
      return graphlib(d, line);
  }
}

void Reader::wrongLine(const DataLine& d, int line, int expected) const {
  const std::string where = " (" + std::string(layoutName(*layout_)) + ")";
  if (expected == 0 || d.directive != Directive::Word)
    throw SpriteTextError(
        line, "ligne " + std::string(directiveName(d.directive)) + " inattendue" + where);
  throw SpriteTextError(line, std::to_string(d.count) + " valeur(s) dans une ligne dc.w, " +
                                  std::to_string(expected) + " attendues" + where);
}

void Reader::sprite16(const DataLine& d, int line, bool masked) {
  const int expected = masked ? 3 : 2;
  if (d.directive != Directive::Word || d.count != expected) wrongLine(d, line, expected);
  RowBits row{16, 0xFFFF, d.values[0], d.values[1]};
  if (masked) row = {16, d.values[0], d.values[1], d.values[2]};
  push(row, line);
}

void Reader::genlib(const DataLine& d, int line) {
  if (d.directive == Directive::Byte) {
    if (d.count == 2 && d.values[0] == 32 && d.values[1] == 2) return;  // size line
    throw SpriteTextError(line, "ligne dc.b autre que la ligne de taille « 32,2 » (32×32 Genlib)");
  }
  if (d.directive != Directive::Word || d.count != 4) wrongLine(d, line, 4);
  push({32, 0xFFFFFFFFu, (d.values[0] << 16) | d.values[2], (d.values[1] << 16) | d.values[3]},
       line);
}

void Reader::graphlib(const DataLine& d, int line) {
  if (block_ < 0)
    throw SpriteTextError(
        line, "ligne hors des blocs « clair: », « foncé: », « mask: » (32×32 Graphlib)");
  if (d.directive == Directive::Word) {
    if (d.count == 2 && d.values[0] == 32 && d.values[1] == 4) return;  // size line
    throw SpriteTextError(line,
                          "ligne dc.w autre que la ligne de taille « 32,4 » (32×32 Graphlib)");
  }
  if (d.directive != Directive::Long || d.count != 1) {
    if (d.directive == Directive::Long)
      throw SpriteTextError(line,
                            std::to_string(d.count) + " valeurs dans une ligne dc.l, 1 attendue");
    wrongLine(d, line, 0);
  }
  const auto b = static_cast<std::size_t>(block_);
  const std::size_t index = blockRows_[b]++;
  lastRowLine_[b] = line;
  if (index == rows_.size()) push({32, 0, 0, 0}, line);
  RowBits& row = rows_[index];
  (b == 0 ? row.light : b == 1 ? row.dark : row.mask) = d.values[0];
}

void Reader::push(const RowBits& row, int line) {
  const auto edge = static_cast<std::uint64_t>(row.size);
  if ((rows_.size() + 1) * edge > maxPixels_) {
    throw SpriteTextError(
        line, "texte trop long: l'image dépasserait " + std::to_string(maxPixels_) + " pixels");
  }
  rows_.push_back(row);
  if (*layout_ != TextLayout::Graphlib) {
    ++blockRows_[0];
    lastRowLine_[0] = line;
  }
}

void Reader::checkBlocks(int lastLine) const {
  for (std::size_t b = 0; b < 3; ++b) {
    if (titleLine_[b] == 0)
      throw SpriteTextError(lastLine, "bloc " + titleText(int(b)) + " manquant");
  }
  for (std::size_t b = 1; b < 3; ++b) {
    if (blockRows_[b] == blockRows_[0]) continue;
    throw SpriteTextError(
        titleLine_[b], "bloc " + titleText(int(b)) + " de " + std::to_string(blockRows_[b]) +
                           " lignes, " + titleText(0) + " en a " + std::to_string(blockRows_[0]));
  }
}

SpritePlanes Reader::finish(std::string_view text, int lastLine) {
  if (pending_) {
    layout_ = TextLayout::Sprite16Unmasked;
    apply(*pending_, pendingLine_);
  }
  if (rows_.empty()) {
    throw SpriteTextError(std::max(1, lastLine),
                          text.empty() ? "texte vide" : "aucune ligne de sprite (dc.w ou dc.l)");
  }
  const TextLayout layout = *layout_;
  if (layout == TextLayout::Graphlib) checkBlocks(lastLine);
  const int edge = ky::edge(layoutSize(layout));
  if (blockRows_[0] % static_cast<std::size_t>(edge) != 0) {
    const std::string what =
        layout == TextLayout::Graphlib ? "lignes dans le bloc « clair: »" : "lignes de sprite";
    throw SpriteTextError(lastRowLine_[0], std::to_string(blockRows_[0]) + " " + what +
                                               ": pas un multiple de " + std::to_string(edge));
  }
  return SpritePlanes(layout, std::move(rows_));
}

}  // namespace

SpriteSize layoutSize(TextLayout layout) {
  return (bit(layout) & kSmall) != 0 ? SpriteSize::Small : SpriteSize::Large;
}

bool layoutHasMask(TextLayout layout) {
  return layout == TextLayout::Sprite16Masked || layout == TextLayout::Graphlib;
}

std::string_view layoutName(TextLayout layout) {
  switch (layout) {
    case TextLayout::Sprite16Masked:
      return "16×16 masqué";
    case TextLayout::Sprite16Unmasked:
      return "16×16 non masqué";
    case TextLayout::Graphlib:
      return "32×32 Graphlib";
    case TextLayout::Genlib:
      break;
  }
  return "32×32 Genlib";
}

SpritePlanes::SpritePlanes(TextLayout layout, std::vector<RowBits> rows)
    : layout_(layout), rows_(std::move(rows)) {}

PixelClass SpritePlanes::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return PixelClass::Transparent;
  const RowBits& row = rows_[static_cast<std::size_t>(y)];
  const int shift = row.size - 1 - x;
  if (((row.mask >> shift) & 1u) == 0) return PixelClass::Transparent;
  return static_cast<PixelClass>(1u | ((row.dark >> shift) & 1u) << 1 |
                                 ((row.light >> shift) & 1u) << 2);
}

std::int32_t SpritePlanes::point(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return kOutside;
  switch (pixel(x, y)) {
    case PixelClass::White:
      return kWhite;
    case PixelClass::LightGray:
      return kLightGray;
    case PixelClass::DarkGray:
      return kDarkGray;
    case PixelClass::Black:
      return kBlack;
    case PixelClass::Transparent:
      break;
  }
  return kTransparentColour;
}

SpritePlanes readSpriteText(std::string_view text, const LayoutOptions& options,
                            std::uint64_t maxPixels) {
  Reader reader(allowedLayouts(options), maxPixels);
  // Ky's shortest row lines are 41 bytes: reserved once, grown only for hand-written text.
  reader.reserve(std::min<std::uint64_t>(text.size() / 40, maxPixels / 16));
  SpriteTextScanner scanner(text);
  ScannedLine scanned;
  while (scanner.next(scanned)) {
    if (!scanned.label.empty()) reader.label(scanned.label, scanner.line());
    if (scanned.hasData) reader.data(scanned.data, scanner.line());
  }
  return reader.finish(text, scanner.line());
}

}  // namespace ky
