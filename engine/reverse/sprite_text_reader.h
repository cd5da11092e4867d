#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/convert_settings.h"
#include "engine/parallel/task_pool.h"
#include "engine/pixel_source.h"
#include "engine/reverse/sprite_text_error.h"
#include "engine/row_bits.h"
#include "engine/sprite_size.h"

namespace ky {

// The four layouts the writers make, and that hand-written text is read in.
enum class TextLayout { Sprite16Masked, Sprite16Unmasked, Graphlib, Genlib };

SpriteSize layoutSize(TextLayout layout);
bool layoutHasMask(TextLayout layout);
// "16×16 masqué", "16×16 non masqué", "32×32 Graphlib", "32×32 Genlib".
std::string_view layoutName(TextLayout layout);

// What the user said about the layout; what is left unset is found from the text. format only
// applies to 32×32 and masked only to 16×16: asking for both sizes at once is refused.
struct LayoutOptions {
  std::optional<SpriteSize> size;
  std::optional<TargetFormat> format;
  std::optional<bool> masked;
};

// The sprites a text describes: per row the three planes the writers would have read, sprites
// stacked from the top. Seen as a picture of the four shades, transparent pixels (mask 0) being
// magenta. Without a mask every pixel is visible: white and transparent cannot be told apart.
class SpritePlanes final : public PixelSource {
 public:
  static constexpr std::int32_t kTransparentColour = 0xFF00FF;  // magenta

  SpritePlanes(TextLayout layout, std::vector<RowBits> rows);
  // The rows in parts read apart, in order; they are not copied into one.
  SpritePlanes(TextLayout layout, std::vector<std::vector<RowBits>> parts);

  TextLayout layout() const { return layout_; }
  int edge() const { return ky::edge(layoutSize(layout_)); }
  int count() const { return height() / edge(); }
  std::size_t rowCount() const { return ends_.empty() ? 0 : ends_.back(); }
  const RowBits& row(int y) const;
  // The rows, in order, in the parts they were read in (none empty).
  const std::vector<std::vector<RowBits>>& parts() const { return parts_; }
  // The pixel's class; a mask of 0 makes it transparent whatever the other planes say.
  PixelClass pixel(int x, int y) const;

  std::int32_t point(int x, int y) const override;
  int width() const override { return edge(); }
  int height() const override { return static_cast<int>(rowCount()); }

 private:
  TextLayout layout_;
  std::vector<std::vector<RowBits>> parts_;
  std::vector<std::size_t> ends_;  // the row after each part
};

// Reads assembler text in one of the four layouts as GNU as --mri and A68k read it: labels at the
// start of a line (colon or not), directives after a space or tab, in any case; operands up to
// the first space, the rest a comment, as are what follows ';' and a line's first '*'; empty
// lines, CR LF or LF; literals in binary (%), hex ($) or decimal. Size lines stand only before a
// sprite, one at most. Graphlib's titles in any case, "foncé" with or without its accent, in UTF-8
// or Latin-1. Room for rows grows as they are seen.
// The layout not fixed by options is found from the text. A text of more than maxPixels pixels
// is refused at the line that passes the limit. Throws SpriteTextError; std::invalid_argument
// when the options themselves contradict.
SpritePlanes readSpriteText(std::string_view text, const LayoutOptions& options,
                            std::uint64_t maxPixels = std::numeric_limits<std::uint64_t>::max());

// How ky-convert shares a read among threads.
struct ReadThreads {
  int threads = 1;
  std::size_t partBytes = 0;  // text a part holds; 0: a few parts a thread, none under 256 KiB
  TaskPool* pool = nullptr;   // the threads already started, when there are
  // Called on a part's thread once its lines are read, so that the caller may give back their
  // memory; a text read again on one thread (after a fault) reads them again.
  std::function<void(std::string_view)> partRead = {};
};

// The same planes read on up to threads.threads threads: past the lines that settle the layout,
// the text is cut at line starts into parts, each read on its own and joined in order. Texts too
// small to pay for threads are read on the caller's thread. A text with a fault is read again on
// one thread, so that the error is the same as above.
SpritePlanes readSpriteText(std::string_view text, const LayoutOptions& options,
                            std::uint64_t maxPixels, const ReadThreads& threads);
// That threaded read alone, without the read again: nothing where the text does not make two
// parts or has a fault found only once the parts are joined, and the SpriteTextError of a fault
// found in a part may count its lines from the part's start.
std::optional<SpritePlanes> readSpriteTextInParts(std::string_view text,
                                                  const LayoutOptions& options,
                                                  std::uint64_t maxPixels,
                                                  const ReadThreads& threads);

}  // namespace ky
