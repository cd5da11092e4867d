#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/pixel_source.h"
#include "picture/model/large_page_allocator.h"

namespace ky {

// A decoded picture held as one palette index per pixel. The engine only tells the four shades,
// other colours and outside apart, so a byte a pixel is enough; the palette keeps the real colours
// for the preview.
//
// Only the first columns are kept, kKeptColumns unless a reader asks for more: no mode reads
// further (sprites are at most 32 wide, the count probes column 0), while width() stays the
// file's for the sheet report. A wide picture thus costs its height, not its area.
//
// Palette invariants: entry 0 is "no colour" (alpha 0: pixels a file leaves undefined, e.g. skipped
// by RLE); the four opaque shades sit at the entries whose number is their PixelClass (white 1,
// gray 128 3, gray 192 5, black 7), so that a row of indices turns into classes eight at a time;
// the other entries (2, 4, 6, 8 and up) hold the picture's remaining colours in order of first
// appearance. A picture with more distinct colours
// than fit folds the rest into the last entry, which is never a shade, so conversion is unchanged,
// and keeps every pixel's exact colour beside the indices (see argbRow()).
class Picture final : public PixelSource {
 public:
  static constexpr int kPaletteSize = 256;
  // The entry of the n-th colour (from 0) that is not a shade: 2, 4, 6, 8, 9, 10, ...
  static constexpr int otherEntry(int n) { return n < 3 ? 2 * n + 2 : n + 5; }
  // What point() gives for a pixel that is not fully opaque: no 24-bit colour, so never a shade.
  static constexpr std::int32_t kTranslucent = 0x01000000;
  // The most pixels a picture may have, checked before anything is allocated: one byte each, so
  // 128 MiB, plus four each (512 MiB) for exact colours when the palette overflows. Leaves room
  // for 131,072 sprites of 32×32 or 524,288 of 16×16.
  static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 27;
  // The widest sprite: the columns any conversion, count, census or preview reads.
  static constexpr int kKeptColumns = 32;

  Picture();  // 0 × 0, every point outside

  // Past the kept columns (but inside the picture) a point reads as transparent: nothing reads it.
  std::int32_t point(int x, int y) const override;
  int width() const override { return width_; }
  bool outsideOnlyPastEdges() const override { return true; }
  int height() const override { return height_; }
  void classifyRow(int y, int n, PixelClass* out) const override;
  void classifySpan(int x0, int y, int n, PixelClass* out) const override;
  void classifyBlock(int x0, int y0, int rows, int n, PixelClass* out) const override;

  bool isNull() const { return width_ == 0 || height_ == 0; }
  // The columns held: min(width(), the columns asked for).
  int keptWidth() const { return kept_; }
  // Row y's palette indices, keptWidth() bytes; the rows follow each other without a gap.
  const std::uint8_t* row(int y) const;
  // Palette entries as 0xAARRGGBB (QRgb order), kPaletteSize of them; unused ones are 0.
  const std::vector<std::uint32_t>& argbPalette() const { return argb_; }
  // Entries in use (at least the five fixed ones).
  int paletteCount() const { return paletteCount_; }

  // Whether the palette overflowed, so that indices alone do not tell every colour.
  bool hasExactColours() const { return !exact_.empty(); }
  // Row y's exact colours as 0xAARRGGBB, keptWidth() of them (alpha 0 always as 0), or nullptr when
  // the palette tells them all.
  const std::uint32_t* argbRow(int y) const;

  // Same size, same indices, same palette, same exact colours: the same picture bit for bit.
  friend bool operator==(const Picture& a, const Picture& b);

 private:
  friend class PictureBuilder;
  void classifySpans(int x0, int y0, int rows, int n, PixelClass* out) const;
  int width_ = 0;
  int height_ = 0;
  int kept_ = 0;
  int paletteCount_ = 0;
  std::vector<std::uint8_t, LargePageAllocator<std::uint8_t>> pixels_;
  std::vector<std::uint32_t> argb_;
  // Only when the palette overflows: every pixel's colour, a whole picture of them so that the
  // preview copies rows as they are and point() needs no search. Sprite sheets never pay for it.
  std::vector<std::uint32_t, LargePageAllocator<std::uint32_t>> exact_;
  std::array<std::int32_t, kPaletteSize> values_{};  // point() per entry
  std::array<PixelClass, kPaletteSize> classes_{};   // classifyPixel() per entry
};

}  // namespace ky
