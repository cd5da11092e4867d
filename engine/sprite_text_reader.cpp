/*
 * Turns sprite text back into rows of mask, dark and light bits. A scanner for the text's dialect
 * yields labels and data lines, and feed() passes them to a Reader, whose layout comes from the
 * options or the first telling line and decides how later lines become rows. finish() checks the
 * counts and gives the SpritePlanes that answer for pixels. Long Motorola text may be cut instead:
 * a head settles the layout, each part gets its own Reader in a task, and append() joins them in
 * order. If that fails, readSpriteText() reads everything again on one thread.
 */
#include "engine/sprite_text_reader.h"

#include <algorithm>
#include <array>

#include "engine/c_array_scanner.h"
#include "engine/gnu_text_scanner.h"
#include "engine/parallel/task_pool.h"
#include "engine/sprite_text_dialect.h"
#include "engine/sprite_text_scanner.h"

namespace ky {
namespace {

using LayoutSet = unsigned;

// One bit for each layout, so that options narrow a set with & and a lone layout equals its own
// bit.
constexpr LayoutSet bit(TextLayout layout) {
  return 1u << static_cast<unsigned>(layout);
}
constexpr LayoutSet kSmall = bit(TextLayout::Sprite16Masked) | bit(TextLayout::Sprite16Unmasked);
constexpr LayoutSet kLarge = bit(TextLayout::Graphlib) | bit(TextLayout::Genlib);

constexpr std::array<std::string_view, 3> kTitles = {"clair", "fonc\u00E9", "mask"};

// Each option given cuts the set down: size Small with masked true leaves only Sprite16Masked, and
// the Reader then knows its layout before the first line. A format keeps one 32×32 layout and
// masked keeps one 16×16 layout, so giving both, or a format with size Small, empties the set and
// throws.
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

// Names the set for detect()'s message. With several layouts left it is kSmall or kLarge here:
// when all four are allowed, detect() has none to refuse.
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
  // Only ASCII capitals are folded: "CLAIR" is block 0, but "FONCÉ" gives -1, since the bytes of É
  // are compared as they stand.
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

// A 32×32 size line's values: "32,4" (Graphlib) or "32,2" (Genlib).
bool isSizeLine(const DataLine& d, Directive directive, std::uint32_t second) {
  return d.directive == directive && d.count == 2 && d.values[0] == 32 && d.values[1] == second;
}

constexpr int kNoBlock = -1;  // no Graphlib title yet
constexpr int kCarried = -2;  // in a part before its first title: the block left by the one before

template <typename Row>
auto& planeOf(Row& row, std::size_t block) {
  return block == 0 ? row.light : block == 1 ? row.dark : row.mask;
}

// The state of one read: the layout once known, Graphlib's current block, the rows so far.
// A part of a text is read with the layout the lines before it settled, then appended.
class Reader {
 public:
  Reader(LayoutSet allowed, std::uint64_t maxPixels)
      : allowed_(allowed), layout_(onlyLayout(allowed)), maxPixels_(maxPixels) {}
  // A reader for a stretch of text after the head. It is told the layout, so detect() does not
  // run, and Graphlib values met before its first title go to carried_, because the part cannot
  // know which block they continue.
  static Reader part(TextLayout layout, std::uint64_t maxPixels) {
    Reader reader(bit(layout), maxPixels);
    reader.block_ = kCarried;
    return reader;
  }

  void reserve(std::uint64_t rows) { rows_.reserve(static_cast<std::size_t>(rows)); }
  void label(std::string_view name, int line);
  void data(const DataLine& d, int line);
  // The layout is known and no line waits for the next one to tell it.
  bool settled() const { return layout_ && !pending_; }
  // Only valid once the layout is known: the optional is read unchecked.
  TextLayout layout() const { return *layout_; }
  std::size_t rowCount() const { return rows_.size() + joinedRows_; }
  // Graphlib's rows in a part: those of the blocks it opens, then those it carries.
  std::size_t graphlibRows() const { return rows_.size() + carried_.size(); }
  // Adds the rows of the part read next; false where the two do not join (the part's lines
  // outside any block, a title both repeat), a fault whose line only a read on one thread names.
  bool append(Reader&& next);
  SpritePlanes finish(std::string_view text, int lastLine);

 private:
  TextLayout detect(const DataLine& d, int line) const;
  bool maybeGraphlibSizeLine(const DataLine& d) const;
  void apply(const DataLine& d, int line);
  void sprite16(const DataLine& d, int line, bool masked);
  void genlib(const DataLine& d, int line);
  void graphlib(const DataLine& d, int line);
  void push(const RowBits& row, int line);
  void place(std::size_t block, std::uint32_t value, int line);
  void appendGraphlib(const Reader& next);
  [[noreturn]] void wrongLine(const DataLine& d, int line, int expected) const;
  void checkBlocks(int lastLine) const;

  LayoutSet allowed_;
  std::optional<TextLayout> layout_;
  std::uint64_t maxPixels_;
  // An index from 0 to 2 into the arrays below, or kNoBlock or kCarried.
  int block_ = -1;
  // 0 while the block's title has not been seen; append() and checkBlocks() rely on it.
  std::array<int, 3> titleLine_{};
  // Values read per block; layouts without blocks count all their rows in slot 0.
  std::array<std::size_t, 3> blockRows_{};
  std::array<int, 3> lastRowLine_{};
  std::vector<RowBits> rows_;
  std::optional<DataLine> pending_;  // a line whose layout the next one decides
  int pendingLine_ = 0;
  std::vector<std::uint32_t> carried_;        // a part's rows of the block the part before left
  bool dataCarried_ = false;                  // and any data line there
  std::vector<std::vector<RowBits>> joined_;  // the parts appended after rows_, but Graphlib's
  std::size_t joinedRows_ = 0;
};

void Reader::label(std::string_view name, int line) {
  const int b = titleBlock(name);
  if (b < 0 || (layout_ && *layout_ != TextLayout::Graphlib)) return;
  // While the layout is unknown, a title may be the name of a 16×16 sprite, so a repeat just moves
  // the block. Once Graphlib is certain, the repeat is a fault.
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
    // Two words may also be Graphlib's size line, but are taken for one only when the options rule
    // out unmasked 16×16; graphlib() then checks that they are 32,4.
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
  return block_ >= 0 && (allowed_ & both) == both && isSizeLine(d, Directive::Word, 4);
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
    // A dc.l proves the waiting line to be a size line, which holds no pixels and is dropped. Any
    // other line makes it a sprite row, applied ahead of the current one to keep the rows in
    // order.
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
  // An expected count of 0 means that no number of words would do here, so the message names the
  // directive instead.
  if (expected == 0 || d.directive != Directive::Word)
    throw SpriteTextError(
        line, "ligne " + std::string(directiveName(d.directive)) + " inattendue" + where);
  throw SpriteTextError(line, std::to_string(d.count) + " valeur(s) dans une ligne dc.w, " +
                                  std::to_string(expected) + " attendues" + where);
}

void Reader::sprite16(const DataLine& d, int line, bool masked) {
  const int expected = masked ? 3 : 2;
  if (d.directive != Directive::Word || d.count != expected) wrongLine(d, line, expected);
  // Without a mask word every pixel is opaque, hence the mask of sixteen ones; the masked form has
  // the mask as its first word, which shifts dark and light by one.
  RowBits row{16, 0xFFFF, d.values[0], d.values[1]};
  if (masked) row = {16, d.values[0], d.values[1], d.values[2]};
  push(row, line);
}

void Reader::genlib(const DataLine& d, int line) {
  if (d.directive == Directive::Byte) {
    if (isSizeLine(d, Directive::Byte, 2)) return;
    throw SpriteTextError(line, "ligne dc.b autre que la ligne de taille « 32,2 » (32×32 Genlib)");
  }
  if (d.directive != Directive::Word || d.count != 4) wrongLine(d, line, 4);
  // The words are dark high, light high, dark low, light low: 0x1234, 0, 0x5678, 0 gives dark
  // 0x12345678 and light 0.
  push({32, 0xFFFFFFFFu, (d.values[0] << 16) | d.values[2], (d.values[1] << 16) | d.values[3]},
       line);
}

void Reader::graphlib(const DataLine& d, int line) {
  if (block_ == kNoBlock)
    throw SpriteTextError(
        line, "ligne hors des blocs « clair: », « foncé: », « mask: » (32×32 Graphlib)");
  dataCarried_ = dataCarried_ || block_ == kCarried;  // size lines too
  if (d.directive == Directive::Word) {
    if (isSizeLine(d, Directive::Word, 4)) return;
    throw SpriteTextError(line,
                          "ligne dc.w autre que la ligne de taille « 32,4 » (32×32 Graphlib)");
  }
  if (d.directive != Directive::Long || d.count != 1) {
    if (d.directive == Directive::Long)
      throw SpriteTextError(line,
                            std::to_string(d.count) + " valeurs dans une ligne dc.l, 1 attendue");
    wrongLine(d, line, 0);
  }
  // The pixel limit is not applied to these values here but when appendGraphlib() places them.
  if (block_ == kCarried) {
    carried_.push_back(d.values[0]);
    return;
  }
  place(static_cast<std::size_t>(block_), d.values[0], line);
}

// Value i of each block lands in the same RowBits. Whichever block gets there first creates the
// row and the others fill in their plane: the sixth light value makes rows_[5] with dark and mask
// 0, and the sixth dark value then sets its dark. No block's count passes rows_.size(), so one
// push is enough.
void Reader::place(std::size_t block, std::uint32_t value, int line) {
  const std::size_t index = blockRows_[block]++;
  lastRowLine_[block] = line;
  if (index == rows_.size()) push({32, 0, 0, 0}, line);
  planeOf(rows_[index], block) = value;
}

bool Reader::append(Reader&& next) {
  if (*layout_ == TextLayout::Graphlib) {
    // The part's first lines would have no block to continue, and kNoBlock must not reach place()
    // as an index.
    if (next.dataCarried_ && block_ == kNoBlock) return false;
    for (std::size_t b = 0; b < 3; ++b)
      if (next.titleLine_[b] != 0 && titleLine_[b] != 0) return false;
    appendGraphlib(next);
    return true;
  }
  // Each part kept only its own rows under the limit, so the sum is checked again before joining.
  const std::uint64_t rows = rowCount() + next.rows_.size();
  if (rows * static_cast<std::uint64_t>(edge(layoutSize(*layout_))) > maxPixels_) return false;
  blockRows_[0] += next.blockRows_[0];
  joinedRows_ += next.rows_.size();
  // The vector is moved in whole, so no row is copied; SpritePlanes finds rows across several
  // vectors.
  joined_.push_back(std::move(next.rows_));
  return true;
}

// The part's carried rows continue the current block, each block it opens starts there.
void Reader::appendGraphlib(const Reader& next) {
  for (const std::uint32_t value : next.carried_) place(static_cast<std::size_t>(block_), value, 0);
  for (std::size_t b = 0; b < 3; ++b) {
    if (next.titleLine_[b] == 0) continue;
    titleLine_[b] = next.titleLine_[b];
    for (std::size_t i = 0; i < next.blockRows_[b]; ++i) place(b, planeOf(next.rows_[i], b), 0);
  }
  // A part without any title leaves the current block open for the part after it.
  if (next.block_ != kCarried) block_ = next.block_;
}

void Reader::push(const RowBits& row, int line) {
  const auto edge = static_cast<std::uint64_t>(row.size);
  // Tested before the row is stored: with a limit of 256 pixels, sixteen rows of 16 fit and the
  // seventeenth throws.
  if ((rowCount() + 1) * edge > maxPixels_) {
    throw SpriteTextError(
        line, "texte trop long: l'image dépasserait " + std::to_string(maxPixels_) + " pixels");
  }
  rows_.push_back(row);
  // Graphlib's values are counted per block in place(), since up to three of them share one row.
  if (*layout_ != TextLayout::Graphlib) {
    ++blockRows_[0];
    lastRowLine_[0] = line;
  }
}

// Missing titles are looked for first, so the length check has a title line to report. Equal
// lengths then mean that every row had all three of its planes filled.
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
  // The text ended while " dc.w 32,4" still waited, so it counts as a 16×16 row. It is the only
  // row, and the check for a multiple of 16 below refuses it.
  if (pending_) {
    layout_ = TextLayout::Sprite16Unmasked;
    apply(*pending_, pendingLine_);
  }
  // Must come before layout_ is read, which is still empty if no data line was met.
  if (rowCount() == 0) {
    throw SpriteTextError(std::max(1, lastLine),
                          text.empty() ? "texte vide" : "aucune ligne de sprite (dc.w ou dc.l)");
  }
  const TextLayout layout = *layout_;
  if (layout == TextLayout::Graphlib) checkBlocks(lastLine);
  const int edge = ky::edge(layoutSize(layout));
  // Slot 0 holds the light block's count or, in the other layouts, that of all rows, joined parts
  // included: 40 rows of 16×16 leave 8 over and throw.
  if (blockRows_[0] % static_cast<std::size_t>(edge) != 0) {
    const std::string what =
        layout == TextLayout::Graphlib ? "lignes dans le bloc « clair: »" : "lignes de sprite";
    throw SpriteTextError(lastRowLine_[0], std::to_string(blockRows_[0]) + " " + what +
                                               ": pas un multiple de " + std::to_string(edge));
  }
  // The head's own rows precede those of the parts.
  joined_.insert(joined_.begin(), std::move(rows_));
  return SpritePlanes(layout, std::move(joined_));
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
    : SpritePlanes(layout, [&] {
        // Filled by push_back because a braced list of vectors would copy the rows instead of
        // moving them.
        std::vector<std::vector<RowBits>> parts;
        parts.push_back(std::move(rows));
        return parts;
      }()) {}

SpritePlanes::SpritePlanes(TextLayout layout, std::vector<std::vector<RowBits>> parts)
    : layout_(layout) {
  std::size_t end = 0;
  for (std::vector<RowBits>& part : parts) {
    // Skipping empty parts keeps ends_ strictly rising, each entry being the number of rows up to
    // the end of its part.
    if (part.empty()) continue;
    end += part.size();
    ends_.push_back(end);
    parts_.push_back(std::move(part));
  }
}

// Finds the first part that ends after y: parts of 10 and 6 rows give ends_ 10 and 16, so row 10
// is parts_[1][0]. y must be a row that exists; pixel() checks this before calling.
const RowBits& SpritePlanes::row(int y) const {
  const auto at = static_cast<std::size_t>(y);
  const auto part =
      static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), at) - ends_.begin());
  return parts_[part][at - (part == 0 ? 0 : ends_[part - 1])];
}

PixelClass SpritePlanes::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return PixelClass::Transparent;
  const RowBits& row = this->row(y);
  // The leftmost pixel is the highest bit: x = 0 in a 16-pixel row is bit 15.
  const int shift = row.size - 1 - x;
  if (((row.mask >> shift) & 1u) == 0) return PixelClass::Transparent;
  // Depends on the numbers behind PixelClass: bit 0 is visible, bit 1 dark, bit 2 light. Dark
  // alone gives 3, light alone 5, both 7, neither 1, so renumbering the enum would change the
  // shades read.
  return static_cast<PixelClass>(1u | ((row.dark >> shift) & 1u) << 1 |
                                 ((row.light >> shift) & 1u) << 2);
}

std::int32_t SpritePlanes::point(int x, int y) const {
  // pixel() answers Transparent outside the picture as well, so the edges are tested here first to
  // tell kOutside from kTransparentColour.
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

namespace {

// Parts of the text under this are not worth a thread.
constexpr std::size_t kMinPartBytes = std::size_t{256} << 10;
constexpr int kPartsPerThread = 4;

// Ky's shortest row lines are 41 bytes: reserved once, grown only for hand-written text.
void reserveFor(Reader& reader, std::size_t bytes, std::uint64_t maxPixels) {
  // No row is narrower than 16 pixels, so maxPixels / 16 is the most that push() accepts, and a
  // huge text reserves no more than that.
  reader.reserve(std::min<std::uint64_t>(bytes / 40, maxPixels / 16));
}

// Reads the scanner's lines into reader, until the text ends or, with untilSettled, the layout
// is settled.
template <typename Scanner>
void feed(Reader& reader, Scanner& scanner, bool untilSettled) {
  ScannedLine scanned;
  // settled() is tested before next(), so the line after the settling one stays unread for the
  // parts. When the options already fix the layout, the head takes no line at all.
  while (!(untilSettled && reader.settled()) && scanner.next(scanned)) {
    // The label goes first, because a title on the same line opens the block its data belongs to.
    if (!scanned.label.empty()) reader.label(scanned.label, scanner.line());
    if (scanned.hasData) reader.data(scanned.data, scanner.line());
  }
}

template <typename Scanner>
SpritePlanes readWith(std::string_view text, LayoutSet allowed, std::uint64_t maxPixels) {
  Reader reader(allowed, maxPixels);
  reserveFor(reader, text.size(), maxPixels);
  Scanner scanner(text);
  feed(reader, scanner, false);
  return reader.finish(text, scanner.line());
}

SpritePlanes readOnOneThread(std::string_view text, LayoutSet allowed, std::uint64_t maxPixels) {
  switch (detectDialect(text)) {
    case TextDialect::Gnu:
      return readWith<GnuTextScanner>(text, allowed, maxPixels);
    case TextDialect::C:
      return readWith<CArrayScanner>(text, allowed, maxPixels);
    case TextDialect::Motorola:
      break;
  }
  return readWith<SpriteTextScanner>(text, allowed, maxPixels);
}

// Where each part of rest begins, at line starts, the end last; one part where threads do not pay.
std::vector<std::size_t> partStarts(std::string_view rest, const ReadThreads& threads) {
  // A partBytes above 0 sets the size directly. Otherwise 1 MiB on two threads makes 4 parts of
  // 256 KiB, under the cap of 8; the thread count must then be at least 1, as clamp needs its
  // bounds in order.
  const std::size_t wanted =
      threads.partBytes > 0
          ? 1 + rest.size() / threads.partBytes
          : std::clamp<std::size_t>(rest.size() / kMinPartBytes, 1,
                                    static_cast<std::size_t>(kPartsPerThread * threads.threads));
  const std::size_t step = std::max<std::size_t>(1, rest.size() / wanted);
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 1; i < wanted; ++i) {
    // Starting no earlier than the last start keeps the starts rising when one line is longer than
    // a step.
    const std::size_t newline = rest.find('\n', std::max(i * step, starts.back()));
    // A newline that ends the text would only open an empty part.
    if (newline == std::string_view::npos || newline + 1 >= rest.size()) break;
    starts.push_back(newline + 1);
  }
  starts.push_back(rest.size());
  return starts;
}

// The threaded read, or nothing where it does not pay or the parts do not join.
std::optional<SpritePlanes> readInParts(std::string_view text, LayoutSet allowed,
                                        std::uint64_t maxPixels, const ReadThreads& threads) {
  // GNU syntax and C are read on one thread.
  if (detectDialect(text) != TextDialect::Motorola) return std::nullopt;
  Reader head(allowed, maxPixels);
  SpriteTextScanner scanner(text);
  // Reads just far enough to know the layout, which the parts are told and cannot settle alone:
  // with rows of three words, the first data line is enough.
  feed(head, scanner, true);
  const auto done = static_cast<std::size_t>(scanner.position() - text.data());
  const std::string_view rest = text.substr(done);
  const std::vector<std::size_t> starts = partStarts(rest, threads);
  const int count = static_cast<int>(starts.size()) - 1;
  if (count < 2) return std::nullopt;
  std::vector<std::optional<Reader>> parts(static_cast<std::size_t>(count));
  // Each task fills only its own slot and takes nothing but the layout from head, so the tasks
  // share no changing state; head is changed again only after the run.
  runTasks(threads.threads, count, [&](int i) {
    const auto at = static_cast<std::size_t>(i);
    const std::string_view lines = rest.substr(starts[at], starts[at + 1] - starts[at]);
    Reader& part = parts[at].emplace(Reader::part(head.layout(), maxPixels));
    reserveFor(part, lines.size(), maxPixels);
    SpriteTextScanner partScanner = SpriteTextScanner::part(lines);
    feed(part, partScanner, false);
  });
  // Only Graphlib's values are placed one by one into the head's rows; the other layouts hand over
  // whole vectors and need no room there.
  if (head.layout() == TextLayout::Graphlib) {
    std::size_t values = 0;
    for (const std::optional<Reader>& part : parts) values += part->graphlibRows();
    head.reserve(values / 3);  // the blocks are as long as each other
  }
  // Joined in text order, since carried values continue whatever block the parts before left open.
  // Each part is released as soon as it is joined.
  for (std::optional<Reader>& part : parts) {
    if (!head.append(std::move(*part))) return std::nullopt;
    part.reset();
  }
  return head.finish(text, 0);
}

}  // namespace

SpritePlanes readSpriteText(std::string_view text, const LayoutOptions& options,
                            std::uint64_t maxPixels) {
  return readOnOneThread(text, allowedLayouts(options), maxPixels);
}

SpritePlanes readSpriteText(std::string_view text, const LayoutOptions& options,
                            std::uint64_t maxPixels, const ReadThreads& threads) {
  // Below 512 KiB there would not be two parts of the minimum size, but an explicit partBytes asks
  // for cutting whatever the length.
  const bool small = threads.partBytes == 0 && text.size() < 2 * kMinPartBytes;
  if (threads.threads > 1 && !small) {
    try {
      // Contradictory options throw std::invalid_argument, which the handler below does not catch,
      // so it goes straight to the caller.
      if (auto planes = readSpriteTextInParts(text, options, maxPixels, threads))
        return std::move(*planes);
    } catch (const SpriteTextError&) {
      // Named below, where lines count from the start of the text.
    }
  }
  return readOnOneThread(text, allowedLayouts(options), maxPixels);
}

std::optional<SpritePlanes> readSpriteTextInParts(std::string_view text,
                                                  const LayoutOptions& options,
                                                  std::uint64_t maxPixels,
                                                  const ReadThreads& threads) {
  return readInParts(text, allowedLayouts(options), maxPixels, threads);
}

}  // namespace ky
