#include "engine/reverse/sprite_text_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/ascii.h"
#include "engine/parallel/task_pool.h"
#include "engine/quoting.h"
#include "engine/reverse/c_array_scanner.h"
#include "engine/reverse/gnu_text_scanner.h"
#include "engine/reverse/sprite_text_dialect.h"
#include "engine/reverse/sprite_text_scanner.h"

namespace ky {
namespace {

// "1 ligne", "2 lignes": French counts 0 and 1 in the singular.
template <typename N>
std::string counted(N n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n > 1 ? many : one);
}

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

bool sameLetters(std::string_view label, std::string_view word) {
  return std::equal(label.begin(), label.end(), word.begin(), word.end(),
                    [](char c, char w) { return asciiLower(c) == w; });
}

// The ways editors leave "foncé"'s last letter: without its accent, precomposed in UTF-8 (either
// case), decomposed (e and a combining acute), in Latin-1 (either case).
constexpr std::array<std::string_view, 6> kAccentedE = {"e",       "\u00E9", "\u00C9",
                                                        "e\u0301", "\xE9",   "\xC9"};

// Graphlib's block of each title: 0 light, 1 dark, 2 mask; -1 for any other label. Any case.
int titleBlock(std::string_view label) {
  if (sameLetters(label, "clair")) return 0;
  if (sameLetters(label, "mask")) return 2;
  if (label.size() < 5 || !sameLetters(label.substr(0, 4), "fonc")) return -1;
  const std::string_view last = label.substr(4);
  for (const std::string_view e : kAccentedE)
    if (sameLetters(last, e)) return 1;
  return -1;
}

std::string titleText(int block) {
  return quoted(std::string(kTitles[static_cast<std::size_t>(block)]) + ":");
}

// A 32×32 size line's values: "32,4" (Graphlib) or "32,2" (Genlib).
bool isSizeLine(const DataLine& d, Directive directive, std::uint32_t second) {
  return d.directive == directive && d.count == 2 && d.values[0] == 32 && d.values[1] == second;
}

// A data line as the text's own notation names it: its directive, or in C the array it belongs
// to (a dc.b line there is Genlib's size element alone on its line).
std::string lineName(TextDialect dialect, Directive directive) {
  switch (dialect) {
    case TextDialect::Gnu:
      return directive == Directive::Byte   ? "ligne .byte"
             : directive == Directive::Word ? "ligne .word"
                                            : "ligne .long";
    case TextDialect::C:
      return directive == Directive::Byte   ? "élément de taille « 0x2002 »"
             : directive == Directive::Word ? "ligne d'un tableau unsigned short"
                                            : "ligne d'un tableau unsigned long";
    case TextDialect::Motorola:
      break;
  }
  return "ligne " + std::string(directiveName(directive));
}

// What a text without sprite rows lacks, in its notation.
std::string_view spriteLines(TextDialect dialect) {
  switch (dialect) {
    case TextDialect::Gnu:
      return "aucune ligne de sprite (.word ou .long)";
    case TextDialect::C:
      return "aucune ligne de sprite (tableau unsigned short ou unsigned long)";
    case TextDialect::Motorola:
      break;
  }
  return "aucune ligne de sprite (dc.w ou dc.l)";
}

[[noreturn]] void tooLong(int line, std::uint64_t maxPixels) {
  throw SpriteTextError(
      line, "texte trop long: l'image dépasserait " + std::to_string(maxPixels) + " pixels");
}

// Parts of the text under this are not worth a thread.
constexpr std::size_t kMinPartBytes = std::size_t{256} << 10;
constexpr int kPartsPerThread = 4;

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
  Reader(LayoutSet allowed, std::uint64_t maxPixels, TextDialect dialect = TextDialect::Motorola)
      : allowed_(allowed), layout_(onlyLayout(allowed)), maxPixels_(maxPixels), dialect_(dialect) {}
  static Reader part(TextLayout layout, std::uint64_t maxPixels) {
    Reader reader(bit(layout), maxPixels);
    reader.block_ = kCarried;
    return reader;
  }

  // The text the scanner reads, so that room for rows grows as they are seen, in proportion.
  void watch(const SpriteTextScanner& scanner, std::string_view text) {
    scanner_ = &scanner;
    text_ = text;
  }
  void label(std::string_view name, int line);
  void data(const DataLine& d, int line);
  // The layout is known and no line waits for the next one to tell it.
  bool settled() const { return layout_ && !pending_; }
  TextLayout layout() const { return *layout_; }
  std::size_t rowCount() const { return rows_.size() + joinedRows_; }
  // Adds the rows of the part read next; false where the two do not join (the part's lines
  // outside any block, a title both repeat), a fault whose line only a read on one thread names.
  // Not for Graphlib, whose parts joinGraphlib() adds.
  bool append(Reader&& next);
  // Adds Graphlib's parts, read in this order after this one: where each part's values go is
  // settled here in order, then they are copied there on up to `threads` threads, each part's
  // into rows of its own. False as append() is.
  bool joinGraphlib(std::vector<std::optional<Reader>>& parts, const ReadThreads& threads);
  SpritePlanes finish(std::string_view text, int lastLine);

 private:
  TextLayout detect(const DataLine& d, int line) const;
  bool maybeGraphlibSizeLine(const DataLine& d) const;
  void apply(const DataLine& d, int line);
  void sprite16(const DataLine& d, int line, bool masked);
  void genlib(const DataLine& d, int line);
  void graphlib(const DataLine& d, int line);
  void push(const RowBits& row, int line);
  std::size_t room(std::size_t seen, std::size_t blocks) const;
  void grow();
  void sizeLine(int line);
  bool appendSizeLines(const Reader& next, std::size_t block, std::size_t offset);
  void checkSizeLines() const;
  void place(std::size_t block, std::uint32_t value, int line);
  // Where a Graphlib part's values go: its carried ones in block `carried` from row carriedAt,
  // those of each block b it opens from row at[b].
  struct GraphlibPlace {
    std::size_t carried = 0;
    std::size_t carriedAt = 0;
    std::array<std::size_t, 3> at{};
  };
  bool planGraphlib(const Reader& next, GraphlibPlace& place);
  // next's values that fall in slice, which holds the joined rows from `first`.
  static void copyGraphlib(const Reader& next, const GraphlibPlace& place,
                           std::vector<RowBits>& slice, std::size_t first);
  [[noreturn]] void wrongLine(const DataLine& d, int line, int expected) const;
  void checkBlocks(int lastLine) const;

  LayoutSet allowed_;
  std::optional<TextLayout> layout_;
  std::uint64_t maxPixels_;
  TextDialect dialect_;  // how messages name lines
  int block_ = -1;
  std::array<int, 3> titleLine_{};
  std::array<std::size_t, 3> blockRows_{};
  std::array<int, 3> lastRowLine_{};
  std::vector<RowBits> rows_;
  std::optional<DataLine> pending_;  // a line whose layout the next one decides
  int pendingLine_ = 0;
  std::vector<std::uint32_t> carried_;        // a part's rows of the block the part before left
  bool dataCarried_ = false;                  // and any data line there
  std::vector<std::vector<RowBits>> joined_;  // the parts appended after rows_, but Graphlib's
  std::size_t joinedRows_ = 0;
  // Per block, where its last size line stands (its row count then) and on which line.
  std::array<std::optional<std::size_t>, 3> sizeAt_{};
  std::array<int, 3> sizeLine_{};
  // A part's size lines before its first title (Graphlib) or anywhere (the others): counted from
  // the part's start, checked once the rows before the part are known.
  std::optional<std::size_t> firstRelativeSize_;
  std::optional<std::size_t> lastRelativeSize_;
  const SpriteTextScanner* scanner_ = nullptr;
  std::string_view text_;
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
    throw SpriteTextError(line, counted(d.count, "valeur", "valeurs") + " dans une " +
                                    lineName(dialect_, Directive::Word) + " (2, 3 ou 4 attendues)");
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
    throw SpriteTextError(line, lineName(dialect_, d.directive) + " inattendue" + where);
  throw SpriteTextError(line, counted(d.count, "valeur", "valeurs") + " dans une " +
                                  lineName(dialect_, Directive::Word) + ", " +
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
    if (isSizeLine(d, Directive::Byte, 2)) return sizeLine(line);
    throw SpriteTextError(line, lineName(dialect_, Directive::Byte) +
                                    " autre que la ligne de taille « 32,2 » (32×32 Genlib)");
  }
  if (d.directive != Directive::Word || d.count != 4) wrongLine(d, line, 4);
  push({32, 0xFFFFFFFFu, (d.values[0] << 16) | d.values[2], (d.values[1] << 16) | d.values[3]},
       line);
}

void Reader::graphlib(const DataLine& d, int line) {
  if (block_ == kNoBlock)
    throw SpriteTextError(
        line, "ligne hors des blocs « clair: », « foncé: », « mask: » (32×32 Graphlib)");
  dataCarried_ = dataCarried_ || block_ == kCarried;  // size lines too
  if (d.directive == Directive::Word) {
    if (isSizeLine(d, Directive::Word, 4)) return sizeLine(line);
    // In C the size line is an element of the rows' own array: no array of words belongs here.
    if (dialect_ == TextDialect::C) wrongLine(d, line, 0);
    throw SpriteTextError(line, lineName(dialect_, Directive::Word) +
                                    " autre que la ligne de taille « 32,4 » (32×32 Graphlib)");
  }
  if (d.directive != Directive::Long || d.count != 1) {
    if (d.directive == Directive::Long)
      throw SpriteTextError(line, counted(d.count, "valeur", "valeurs") + " dans une " +
                                      lineName(dialect_, Directive::Long) + ", 1 attendue");
    wrongLine(d, line, 0);
  }
  if (block_ == kCarried) {
    // A part's carried values are most of its lines: doubling would touch twice their memory.
    if (carried_.size() == carried_.capacity()) carried_.reserve(room(carried_.size(), 1));
    carried_.push_back(d.values[0]);
    return;
  }
  place(static_cast<std::size_t>(block_), d.values[0], line);
}

// A size line stands only before a sprite, one at most: anywhere else the assembler puts its
// bytes among the rows, and every row after it moves.
void Reader::sizeLine(int line) {
  const auto edge = static_cast<std::size_t>(ky::edge(layoutSize(*layout_)));
  const bool graphlib = *layout_ == TextLayout::Graphlib;
  if (block_ == kCarried) {
    const std::size_t at = graphlib ? carried_.size() : blockRows_[0];
    if (firstRelativeSize_ && ((at - *firstRelativeSize_) % edge != 0 || at == lastRelativeSize_))
      throw SpriteTextError(line, "ligne de taille ailleurs qu'avant un sprite");
    if (!firstRelativeSize_) firstRelativeSize_ = at;
    lastRelativeSize_ = at;
    return;
  }
  const std::size_t b = graphlib ? static_cast<std::size_t>(block_) : 0;
  const std::size_t at = blockRows_[b];
  const std::string where = " (" + std::string(layoutName(*layout_)) + ")";
  if (at % edge != 0)
    throw SpriteTextError(line, "ligne de taille au milieu d'un sprite, après sa ligne " +
                                    std::to_string(at % edge) +
                                    ": elle n'a sa place qu'avant un sprite" + where);
  if (sizeAt_[b] == at)
    throw SpriteTextError(line, "deuxième ligne de taille avant le même sprite" + where);
  sizeAt_[b] = at;
  sizeLine_[b] = line;
}

// The part's size lines counted from its start, placed after offset rows of block; false where
// one of them does not stand before a sprite.
bool Reader::appendSizeLines(const Reader& next, std::size_t block, std::size_t offset) {
  if (!next.firstRelativeSize_) return true;
  const auto edge = static_cast<std::size_t>(ky::edge(layoutSize(*layout_)));
  if ((offset + *next.firstRelativeSize_) % edge != 0) return false;
  if (sizeAt_[block] == offset + *next.firstRelativeSize_) return false;
  sizeAt_[block] = offset + *next.lastRelativeSize_;
  sizeLine_[block] = 0;
  return true;
}

void Reader::checkSizeLines() const {
  for (std::size_t b = 0; b < 3; ++b) {
    if (sizeAt_[b] && *sizeAt_[b] == blockRows_[b])
      throw SpriteTextError(sizeLine_[b], "ligne de taille sans sprite après elle (" +
                                              std::string(layoutName(*layout_)) + ")");
  }
}

void Reader::place(std::size_t block, std::uint32_t value, int line) {
  const std::size_t index = blockRows_[block]++;
  lastRowLine_[block] = line;
  if (index == rows_.size()) push({32, 0, 0, 0}, line);
  planeOf(rows_[index], block) = value;
}

bool Reader::append(Reader&& next) {
  if (!appendSizeLines(next, 0, blockRows_[0])) return false;
  const std::uint64_t rows = rowCount() + next.rows_.size();
  if (rows * static_cast<std::uint64_t>(edge(layoutSize(*layout_))) > maxPixels_) return false;
  blockRows_[0] += next.blockRows_[0];
  joinedRows_ += next.rows_.size();
  joined_.push_back(std::move(next.rows_));
  return true;
}

// The checks and counts of a join, in text order; the values are copied afterwards.
bool Reader::planGraphlib(const Reader& next, GraphlibPlace& place) {
  if (next.dataCarried_ && block_ == kNoBlock) return false;
  if (!next.carried_.empty() && block_ < 0) return false;
  for (std::size_t b = 0; b < 3; ++b)
    if (next.titleLine_[b] != 0 && titleLine_[b] != 0) return false;
  if (next.firstRelativeSize_ && block_ < 0) return false;
  if (block_ >= 0) {
    const auto block = static_cast<std::size_t>(block_);
    if (!appendSizeLines(next, block, blockRows_[block])) return false;
  }
  for (std::size_t b = 0; b < 3; ++b) {
    if (next.titleLine_[b] == 0) continue;
    sizeAt_[b] = next.sizeAt_[b];
    sizeLine_[b] = next.sizeLine_[b];
  }
  // The part's carried rows continue the current block, each block it opens starts there.
  if (!next.carried_.empty()) {
    place.carried = static_cast<std::size_t>(block_);
    place.carriedAt = blockRows_[place.carried];
    blockRows_[place.carried] += next.carried_.size();
    lastRowLine_[place.carried] = 0;
  }
  for (std::size_t b = 0; b < 3; ++b) {
    if (next.titleLine_[b] == 0) continue;
    titleLine_[b] = next.titleLine_[b];
    place.at[b] = blockRows_[b];
    blockRows_[b] += next.blockRows_[b];
    if (next.blockRows_[b] > 0) lastRowLine_[b] = 0;
  }
  if (next.block_ != kCarried) block_ = next.block_;
  return true;
}

// Values[0 .. n) into plane `block` of rows at .. at+n-1, those of them in slice, which holds the
// rows from `first`.
template <typename Value>
void copyValues(std::vector<RowBits>& slice, std::size_t first, std::size_t block, std::size_t at,
                std::size_t n, Value value) {
  std::uint32_t RowBits::*const plane = block == 0   ? &RowBits::light
                                        : block == 1 ? &RowBits::dark
                                                     : &RowBits::mask;
  const std::size_t from = std::max(at, first);
  const std::size_t to = std::min(at + n, first + slice.size());
  for (std::size_t y = from; y < to; ++y) slice[y - first].*plane = value(y - at);
}

// Rows a slice of Graphlib's joined rows holds at least: under it, threads cost more than the
// fresh pages they touch.
constexpr std::size_t kMinSliceRows = std::size_t{1} << 14;

void Reader::copyGraphlib(const Reader& next, const GraphlibPlace& place,
                          std::vector<RowBits>& slice, std::size_t first) {
  copyValues(slice, first, place.carried, place.carriedAt, next.carried_.size(),
             [&](std::size_t i) { return next.carried_[i]; });
  for (std::size_t b = 0; b < 3; ++b) {
    if (next.titleLine_[b] == 0) continue;
    copyValues(slice, first, b, place.at[b], next.blockRows_[b],
               [&](std::size_t i) { return planeOf(next.rows_[i], b); });
  }
}

bool Reader::joinGraphlib(std::vector<std::optional<Reader>>& parts, const ReadThreads& threads) {
  std::vector<GraphlibPlace> places(parts.size());
  for (std::size_t k = 0; k < parts.size(); ++k)
    if (!planGraphlib(*parts[k], places[k])) return false;
  // A row is made by the first block to reach it, as a read on one thread makes it.
  const std::size_t rows =
      std::max(rows_.size(), *std::max_element(blockRows_.begin(), blockRows_.end()));
  const auto edge = static_cast<std::uint64_t>(ky::edge(layoutSize(*layout_)));
  if (rows * edge > maxPixels_) tooLong(0, maxPixels_);
  // The joined rows are made in slices, each by the thread that fills it: made here at once, their
  // fresh pages (16 bytes a row) took longer than reading the parts.
  const std::size_t count = std::clamp<std::size_t>(
      rows / kMinSliceRows, 1,
      static_cast<std::size_t>(kPartsPerThread * std::max(1, threads.threads)));
  std::vector<std::vector<RowBits>> slices(count);
  runTasks(threads.pool, threads.threads, static_cast<int>(count), [&](int s) {
    const auto k = static_cast<std::size_t>(s);
    const std::size_t first = rows * k / count;
    const std::size_t end = rows * (k + 1) / count;
    std::vector<RowBits>& slice = slices[k];
    slice.reserve(end - first);
    // This part's own rows (before the others) hold each plane's values as far as it read them.
    for (std::size_t y = first; y < std::min(end, rows_.size()); ++y) slice.push_back(rows_[y]);
    slice.resize(end - first, RowBits{32, 0, 0, 0});
    for (std::size_t i = 0; i < parts.size(); ++i) copyGraphlib(*parts[i], places[i], slice, first);
  });
  parts.clear();
  joinedRows_ = rows - slices.front().size();
  rows_ = std::move(slices.front());
  joined_.assign(std::make_move_iterator(slices.begin() + 1),
                 std::make_move_iterator(slices.end()));
  return true;
}

void Reader::push(const RowBits& row, int line) {
  const auto edge = static_cast<std::uint64_t>(row.size);
  if ((rowCount() + 1) * edge > maxPixels_) tooLong(line, maxPixels_);
  if (rows_.size() == rows_.capacity()) grow();
  rows_.push_back(row);
  if (*layout_ != TextLayout::Graphlib) {
    ++blockRows_[0];
    lastRowLine_[0] = line;
  }
}

// Room for the rows the rest of the text holds at the rate seen so far (`seen` of them made in
// `blocks` of the text's blocks), once there are enough to tell, but never more than 64 times the
// rows seen: a few rows and a long comment reserve little.
std::size_t Reader::room(std::size_t seen, std::size_t blocks) const {
  std::size_t want = std::max<std::size_t>(1024, seen * 2);
  if (scanner_ != nullptr && seen >= 4096) {
    const auto read = static_cast<std::size_t>(scanner_->position() - text_.data());
    const double estimate = static_cast<double>(seen) * static_cast<double>(text_.size()) /
                            static_cast<double>(std::max<std::size_t>(read, 1) * blocks) * 1.0625;
    want = std::clamp(static_cast<std::size_t>(estimate), seen + seen / 2, seen * 64);
  }
  const auto edge = static_cast<std::uint64_t>(ky::edge(layoutSize(*layout_)));
  want = static_cast<std::size_t>(std::min<std::uint64_t>(want, maxPixels_ / edge + 1));
  return std::max(want, seen + 1);
}

void Reader::grow() {
  // Graphlib's rows are made in its first block, a third of the text.
  rows_.reserve(room(rows_.size(), *layout_ == TextLayout::Graphlib ? 3 : 1));
}

void Reader::checkBlocks(int lastLine) const {
  for (std::size_t b = 0; b < 3; ++b) {
    if (titleLine_[b] == 0)
      throw SpriteTextError(lastLine, "bloc " + titleText(int(b)) + " manquant");
  }
  for (std::size_t b = 1; b < 3; ++b) {
    if (blockRows_[b] == blockRows_[0]) continue;
    throw SpriteTextError(titleLine_[b], "bloc " + titleText(int(b)) + " de " +
                                             counted(blockRows_[b], "ligne", "lignes") + ", " +
                                             titleText(0) + " en a " +
                                             std::to_string(blockRows_[0]));
  }
}

SpritePlanes Reader::finish(std::string_view text, int lastLine) {
  if (pending_) {
    layout_ = TextLayout::Sprite16Unmasked;
    apply(*pending_, pendingLine_);
  }
  if (rowCount() == 0) {
    throw SpriteTextError(std::max(1, lastLine),
                          text.empty() ? "texte vide" : std::string(spriteLines(dialect_)));
  }
  const TextLayout layout = *layout_;
  if (layout == TextLayout::Graphlib) checkBlocks(lastLine);
  checkSizeLines();
  const int edge = ky::edge(layoutSize(layout));
  if (blockRows_[0] % static_cast<std::size_t>(edge) != 0) {
    const bool graphlib = layout == TextLayout::Graphlib;
    const std::string rows = graphlib
                                 ? counted(blockRows_[0], "ligne dans le bloc « clair: »",
                                           "lignes dans le bloc « clair: »")
                                 : counted(blockRows_[0], "ligne de sprite", "lignes de sprite");
    throw SpriteTextError(lastRowLine_[0], rows + ": pas un multiple de " + std::to_string(edge));
  }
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
        std::vector<std::vector<RowBits>> parts;
        parts.push_back(std::move(rows));
        return parts;
      }()) {}

SpritePlanes::SpritePlanes(TextLayout layout, std::vector<std::vector<RowBits>> parts)
    : layout_(layout) {
  std::size_t end = 0;
  for (std::vector<RowBits>& part : parts) {
    if (part.empty()) continue;
    end += part.size();
    ends_.push_back(end);
    parts_.push_back(std::move(part));
  }
}

const RowBits& SpritePlanes::row(int y) const {
  const auto at = static_cast<std::size_t>(y);
  const auto part =
      static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), at) - ends_.begin());
  return parts_[part][at - (part == 0 ? 0 : ends_[part - 1])];
}

PixelClass SpritePlanes::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return PixelClass::Transparent;
  const RowBits& row = this->row(y);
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

namespace {

// Reads the scanner's lines into reader, until the text ends or, with untilSettled, the layout
// is settled.
template <typename Scanner>
void feed(Reader& reader, Scanner& scanner, bool untilSettled) {
  ScannedLine scanned;
  while (!(untilSettled && reader.settled()) && scanner.next(scanned)) {
    if (!scanned.label.empty()) reader.label(scanned.label, scanner.line());
    if (scanned.hasData) reader.data(scanned.data, scanner.line());
  }
}

template <typename Scanner>
SpritePlanes readWith(std::string_view text, LayoutSet allowed, std::uint64_t maxPixels,
                      TextDialect dialect) {
  Reader reader(allowed, maxPixels, dialect);
  Scanner scanner(text);
  // Room for rows grows with the part of the text read; the other scanners' rows simply grow.
  if constexpr (std::is_same_v<Scanner, SpriteTextScanner>) reader.watch(scanner, text);
  feed(reader, scanner, false);
  return reader.finish(text, scanner.line());
}

SpritePlanes readOnOneThread(std::string_view text, LayoutSet allowed, std::uint64_t maxPixels) {
  switch (detectDialect(text)) {
    case TextDialect::Gnu:
      return readWith<GnuTextScanner>(text, allowed, maxPixels, TextDialect::Gnu);
    case TextDialect::C:
      return readWith<CArrayScanner>(text, allowed, maxPixels, TextDialect::C);
    case TextDialect::Motorola:
      break;
  }
  return readWith<SpriteTextScanner>(text, allowed, maxPixels, TextDialect::Motorola);
}

// Where each part of rest begins, at line starts, the end last; one part where threads do not pay.
std::vector<std::size_t> partStarts(std::string_view rest, const ReadThreads& threads) {
  const std::size_t wanted =
      threads.partBytes > 0
          ? 1 + rest.size() / threads.partBytes
          : std::clamp<std::size_t>(rest.size() / kMinPartBytes, 1,
                                    static_cast<std::size_t>(kPartsPerThread * threads.threads));
  const std::size_t step = std::max<std::size_t>(1, rest.size() / wanted);
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 1; i < wanted; ++i) {
    const std::size_t newline = rest.find('\n', std::max(i * step, starts.back()));
    if (newline == std::string_view::npos || newline + 1 >= rest.size()) break;
    starts.push_back(newline + 1);
  }
  starts.push_back(rest.size());
  return starts;
}

// The threaded read, or nothing where the parts do not join. Where the rest of the text does not
// make two parts (the lines that settle the layout were most of it: empty lines, comments), the
// read goes on on this thread with alone, else stops with nothing.
// fromStart tells, when it throws, whether the error came from lines read from the text's start,
// as on one thread.
std::optional<SpritePlanes> readInParts(std::string_view text, LayoutSet allowed,
                                        std::uint64_t maxPixels, const ReadThreads& threads,
                                        bool alone, bool& fromStart) {
  fromStart = true;
  // GNU syntax and C are read on one thread.
  if (detectDialect(text) != TextDialect::Motorola) return std::nullopt;
  Reader head(allowed, maxPixels);
  SpriteTextScanner scanner(text);
  head.watch(scanner, text);
  feed(head, scanner, true);
  const auto done = static_cast<std::size_t>(scanner.position() - text.data());
  const std::string_view rest = text.substr(done);
  const std::vector<std::size_t> starts = partStarts(rest, threads);
  const int count = static_cast<int>(starts.size()) - 1;
  if (count < 2) {
    if (!alone) return std::nullopt;
    feed(head, scanner, false);
    return head.finish(text, scanner.line());
  }
  std::vector<std::optional<Reader>> parts(static_cast<std::size_t>(count));
  fromStart = false;
  runTasks(threads.pool, threads.threads, count, [&](int i) {
    const auto at = static_cast<std::size_t>(i);
    const std::string_view lines = rest.substr(starts[at], starts[at + 1] - starts[at]);
    Reader& part = parts[at].emplace(Reader::part(head.layout(), maxPixels));
    SpriteTextScanner partScanner = SpriteTextScanner::part(lines);
    part.watch(partScanner, lines);
    feed(part, partScanner, false);
    if (threads.partRead) threads.partRead(lines);
  });
  if (head.layout() == TextLayout::Graphlib) {
    if (!head.joinGraphlib(parts, threads)) return std::nullopt;
    return head.finish(text, 0);
  }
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
  const bool small = threads.partBytes == 0 && text.size() < 2 * kMinPartBytes;
  if (threads.threads > 1 && !small) {
    bool fromStart = false;
    try {
      if (auto planes =
              readInParts(text, allowedLayouts(options), maxPixels, threads, true, fromStart))
        return std::move(*planes);
    } catch (const SpriteTextError&) {
      // A text with no sprite line is read to its end before any part: not twice.
      if (fromStart) throw;
      // Else named below, where lines count from the start of the text.
    }
  }
  return readOnOneThread(text, allowedLayouts(options), maxPixels);
}

std::optional<SpritePlanes> readSpriteTextInParts(std::string_view text,
                                                  const LayoutOptions& options,
                                                  std::uint64_t maxPixels,
                                                  const ReadThreads& threads) {
  bool fromStart = false;
  return readInParts(text, allowedLayouts(options), maxPixels, threads, false, fromStart);
}

}  // namespace ky
