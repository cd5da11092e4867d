/*
 * Counts how many pixels each colour has within the columns a sprite reads, and where it first
 * appears. histogram tallies by palette entry, or by exact colour for folded pixels; censusOf then
 * filters, sorts and notes whether a shade was seen. warningCensus skips the tally when no palette
 * colour can warn.
 */
#include "colour_census.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "colour_kind.h"

namespace ky {
namespace {

constexpr int kFolded = Picture::kPaletteSize - 1;  // the entry overflowing colours share

struct Tally {
  std::int64_t pixels = 0;
  int x = 0;
  int y = 0;
  void add(int atX, int atY) {
    // Only the first call sets the position, so the scan order decides what "first" means: topmost
    // row, then leftmost.
    if (pixels++ == 0) {
      x = atX;
      y = atY;
    }
  }
};

struct Histogram {
  std::array<Tally, Picture::kPaletteSize> entries{};
  std::unordered_map<std::uint32_t, Tally> folded;  // by exact colour, once the palette overflowed
};

int readWidth(const Picture& picture, SpriteSize size) {
  return std::min(picture.width(), edge(size));
}

Histogram histogram(const Picture& picture, int width) {
  Histogram h;
  for (int y = 0; y < picture.height(); ++y) {
    const std::uint8_t* row = picture.row(y);
    const std::uint32_t* exact = picture.argbRow(y);
    for (int x = 0; x < width; ++x) {
      // Other entries stand for one colour, so only pixels of the last one need their exact value.
      if (exact != nullptr && row[x] == kFolded) {
        h.folded[exact[x]].add(x, y);
      } else {
        h.entries[row[x]].add(x, y);
      }
    }
  }
  return h;
}

bool isShadeEntry(int entry) { return entry < 8 && (entry & 1) != 0; }

template <typename Keep>
ColourCensus censusOf(const Histogram& h, const Picture& picture, SpriteSize size, Keep keep) {
  ColourCensus census;
  const auto put = [&](std::uint32_t argb, const Tally& t) {
    if (t.pixels > 0 && keep(argb))
      census.colours.push_back({argb, t.pixels, t.x, t.y, t.y / edge(size) + 1});
  };
  // With folding, the last entry has no single colour; its pixels are reported from h.folded
  // instead.
  const bool folds = picture.hasExactColours();
  for (int entry = 0; entry < Picture::kPaletteSize; ++entry) {
    const Tally& t = h.entries[static_cast<std::size_t>(entry)];
    if (isShadeEntry(entry) && t.pixels > 0) census.anyVisible = true;
    if (!(folds && entry == kFolded)) put(picture.argbPalette()[static_cast<std::size_t>(entry)], t);
  }
  for (const auto& [argb, t] : h.folded) put(argb, t);
  // The map has no fixed order. Ties in count are settled by first pixel, which two colours cannot
  // share, so the result is deterministic.
  std::sort(census.colours.begin(), census.colours.end(),
            [](const ColourCount& a, const ColourCount& b) {
              if (a.pixels != b.pixels) return a.pixels > b.pixels;
              return a.y != b.y ? a.y < b.y : a.x < b.x;
            });
  return census;
}

// True means only that a count is needed: the colour may lie outside the columns read.
bool paletteMayWarn(const Picture& picture) {
  // Folded colours are known only pixel by pixel.
  if (picture.hasExactColours()) return true;
  for (int n = 0; n + 5 < picture.paletteCount(); ++n) {
    const std::uint32_t argb =
        picture.argbPalette()[static_cast<std::size_t>(Picture::otherEntry(n))];
    if (worthWarning(judgeColour(argb).kind)) return true;
  }
  return false;
}

bool anyShade(const Picture& picture, int width) {
  for (int y = 0; y < picture.height(); ++y) {
    const std::uint8_t* row = picture.row(y);
    if (std::any_of(row, row + width, [](std::uint8_t entry) { return isShadeEntry(entry); }))
      return true;
  }
  return false;
}

}  // namespace

ColourCensus takeCensus(const Picture& picture, SpriteSize size) {
  return censusOf(histogram(picture, readWidth(picture, size)), picture, size,
                  [](std::uint32_t) { return true; });
}

ColourCensus warningCensus(const Picture& picture, SpriteSize size) {
  const int width = readWidth(picture, size);
  // The colour list is empty here, but anyVisible must still be worked out from the pixels.
  if (!paletteMayWarn(picture)) return {{}, anyShade(picture, width)};
  return censusOf(histogram(picture, width), picture, size,
                  [](std::uint32_t argb) { return worthWarning(judgeColour(argb).kind); });
}

}  // namespace ky
