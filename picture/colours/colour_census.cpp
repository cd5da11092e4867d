#include "picture/colours/colour_census.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "picture/colours/colour_kind.h"

namespace ky {
namespace {

constexpr int kFolded = Picture::kPaletteSize - 1;  // the entry overflowing colours share

struct Tally {
  std::int64_t pixels = 0;
  int x = 0;
  int y = 0;
  void add(int atX, int atY) {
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

// The pixels a conversion reads as spans of consecutive entries: the whole picture at once when it
// keeps no more columns than a sprite has (sheets do), else the first `width` entries of each row.
// span(entries, n, offset of the first from the top-left kept pixel) returns whether to go on.
template <typename Span>
void forEachSpan(const Picture& picture, int width, Span span) {
  const auto w = static_cast<std::size_t>(picture.keptWidth());
  if (width == picture.keptWidth()) {
    span(picture.row(0), w * static_cast<std::size_t>(picture.height()), std::size_t{0});
    return;
  }
  for (int y = 0; y < picture.height(); ++y) {
    if (!span(picture.row(y), static_cast<std::size_t>(width), static_cast<std::size_t>(y) * w))
      return;
  }
}

// Counting into one table makes each pixel wait for the count its neighbour (likely the same
// entry) has just stored; four tables keep the stores apart.
struct EntryCounts {
  std::array<std::array<std::uint32_t, Picture::kPaletteSize>, 4> counts{};  // < 2^32 pixels
  void add(const std::uint8_t* entries, std::size_t n) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      for (std::size_t k = 0; k < 4; ++k) ++counts[k][entries[i + k]];
    }
    for (; i < n; ++i) ++counts[0][entries[i]];
  }
  std::int64_t total(std::size_t entry) const {
    return std::int64_t{counts[0][entry]} + counts[1][entry] + counts[2][entry] + counts[3][entry];
  }
};

// Each counted entry's first pixel. Sheets show most of their colours early: one pass finds those
// and stops; the few rare ones left are then looked for one by one, which memchr does quickly.
void findFirstPixels(const Picture& picture, int width, Histogram& h) {
  constexpr int kOneByOne = 4;
  std::array<bool, Picture::kPaletteSize> wanted{};
  int left = 0;
  for (std::size_t entry = 0; entry < wanted.size(); ++entry) {
    wanted[entry] = h.entries[entry].pixels > 0;
    left += wanted[entry] ? 1 : 0;
  }
  const auto w = static_cast<std::size_t>(picture.keptWidth());
  const auto place = [&](std::uint8_t entry, std::size_t at) {
    wanted[entry] = false;
    --left;
    h.entries[entry].x = static_cast<int>(at % w);
    h.entries[entry].y = static_cast<int>(at / w);
  };
  forEachSpan(picture, width, [&](const std::uint8_t* entries, std::size_t n, std::size_t offset) {
    for (std::size_t i = 0; i < n && left > kOneByOne; ++i) {
      if (wanted[entries[i]]) place(entries[i], offset + i);
    }
    return left > kOneByOne;
  });
  for (std::size_t entry = 0; entry < wanted.size(); ++entry) {
    if (!wanted[entry]) continue;
    forEachSpan(
        picture, width, [&](const std::uint8_t* entries, std::size_t n, std::size_t offset) {
          const void* hit = std::memchr(entries, static_cast<int>(entry), n);
          if (hit != nullptr)
            place(
                static_cast<std::uint8_t>(entry),
                offset + static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - entries));
          return hit == nullptr;
        });
  }
}

// Once the palette overflowed, the last entry's pixels by their exact colour.
void countFolded(const Picture& picture, int width, Histogram& h) {
  for (int y = 0; y < picture.height(); ++y) {
    const std::uint8_t* entries = picture.row(y);
    const std::uint32_t* exact = picture.argbRow(y);
    for (int x = 0; x < width; ++x) {
      if (entries[x] == kFolded) h.folded[exact[x]].add(x, y);
    }
  }
}

Histogram histogram(const Picture& picture, int width) {
  Histogram h;
  EntryCounts counts;
  forEachSpan(picture, width, [&](const std::uint8_t* entries, std::size_t n, std::size_t) {
    counts.add(entries, n);
    return true;
  });
  for (std::size_t entry = 0; entry < h.entries.size(); ++entry)
    h.entries[entry].pixels = counts.total(entry);
  findFirstPixels(picture, width, h);
  if (picture.hasExactColours()) countFolded(picture, width, h);
  return h;
}

constexpr bool isShadeEntry(int entry) {
  return entry < 8 && (entry & 1) != 0;
}

// Which palette entries are read as a shade: with Ky's own shades, those of the classes.
std::array<bool, Picture::kPaletteSize> visibleEntries(const Picture& picture,
                                                       const ColourMatching& matching) {
  std::array<bool, Picture::kPaletteSize> visible{};
  for (std::size_t entry = 0; entry < visible.size(); ++entry) {
    visible[entry] = matching.isStandard()
                         ? isShadeEntry(static_cast<int>(entry))
                         : readClass(judgeColour(picture.argbPalette()[entry], matching)) !=
                               PixelClass::Transparent;
  }
  // Once folded, the last entry stands for many colours, judged one by one.
  if (picture.hasExactColours()) visible[kFolded] = false;
  return visible;
}

// Most pixels first; equal counts by first pixel.
void sortByCount(ColourCensus& census) {
  std::sort(census.colours.begin(), census.colours.end(),
            [](const ColourCount& a, const ColourCount& b) {
              if (a.pixels != b.pixels) return a.pixels > b.pixels;
              return a.y != b.y ? a.y < b.y : a.x < b.x;
            });
}

template <typename Keep>
ColourCensus censusOf(const Histogram& h, const Picture& picture, SpriteSize size,
                      const ColourMatching& matching, Keep keep) {
  ColourCensus census;
  const auto put = [&](std::uint32_t argb, const Tally& t) {
    if (t.pixels > 0 && keep(argb))
      census.colours.push_back({argb, t.pixels, t.x, t.y, t.y / edge(size) + 1});
  };
  const bool folds = picture.hasExactColours();
  const auto visible = visibleEntries(picture, matching);
  for (int entry = 0; entry < Picture::kPaletteSize; ++entry) {
    const Tally& t = h.entries[static_cast<std::size_t>(entry)];
    if (visible[static_cast<std::size_t>(entry)] && t.pixels > 0) census.anyVisible = true;
    if (!(folds && entry == kFolded))
      put(picture.argbPalette()[static_cast<std::size_t>(entry)], t);
  }
  for (const auto& [argb, t] : h.folded) {
    if (readClass(judgeColour(argb, matching)) != PixelClass::Transparent) census.anyVisible = true;
    put(argb, t);
  }
  sortByCount(census);
  return census;
}

// The palette entries whose colour the census keeps (the last one, once folded, counts apart).
template <typename Keep>
std::vector<std::size_t> keptEntries(const Picture& picture, Keep keep) {
  std::vector<std::size_t> entries;
  for (std::size_t entry = 0; entry < Picture::kPaletteSize; ++entry) {
    if (keep(picture.argbPalette()[entry])) entries.push_back(entry);
  }
  return entries;
}

// How many of the pixels read have this entry, eight at a time: each byte of a word of counters
// adds one per match, and is summed before it can pass 255.
std::int64_t countEntry(const Picture& picture, int width, std::size_t entry) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kLow7 = kOnes * 0x7F;
  constexpr std::size_t kBeforeFull = 255 * 8;
  const auto byteSum = [](std::uint64_t v) {  // up to 8 × 255: summed in 16-bit lanes
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
    const std::uint64_t pairs = (v & kEvenBytes) + ((v >> 8) & kEvenBytes);
    return static_cast<std::int64_t>((pairs * 0x0001000100010001ull) >> 48);
  };
  std::int64_t count = 0;
  forEachSpan(picture, width, [&](const std::uint8_t* entries, std::size_t n, std::size_t) {
    std::size_t i = 0;
    while (i + 8 <= n) {
      std::uint64_t counters = 0;
      for (const std::size_t end = std::min(n - n % 8, i + kBeforeFull); i < end; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, entries + i, 8);
        const std::uint64_t x = v ^ (kOnes * entry);  // a zero byte for each pixel of the entry
        counters += (~(((x & kLow7) + kLow7) | x | kLow7)) >> 7;
      }
      count += byteSum(counters);
    }
    for (; i < n; ++i) count += entries[i] == entry ? 1 : 0;
    return true;
  });
  return count;
}

// Whether any entry in [entries, entries + n) is a shade's, eight at a time. The shades' entries
// 1, 3, 5, 7 are the bytes that masked with 0xF9 leave 0x01.
bool holdsShade(const std::uint8_t* entries, std::size_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, entries + i, 8);
    const std::uint64_t x = (v & (kOnes * 0xF9)) ^ kOnes;  // a zero byte where a shade is
    if (((x - kOnes) & ~x & (kOnes * 0x80)) != 0) return true;
  }
  for (; i < n; ++i) {
    if ((entries[i] & 0xF9u) == 1u) return true;
  }
  return false;
}

bool anyShade(const Picture& picture, int width, const ColourMatching& matching) {
  bool found = false;
  if (matching.isStandard()) {
    forEachSpan(picture, width, [&](const std::uint8_t* entries, std::size_t n, std::size_t) {
      found = holdsShade(entries, n);
      return !found;
    });
    return found;
  }
  const auto visible = visibleEntries(picture, matching);
  forEachSpan(picture, width, [&](const std::uint8_t* entries, std::size_t n, std::size_t) {
    found = std::any_of(entries, entries + n, [&](std::uint8_t e) { return visible[e]; });
    return !found;
  });
  return found;
}

}  // namespace

ColourCensus takeCensus(const Picture& picture, SpriteSize size, int columns,
                        const ColourMatching& matching) {
  if (columns == kSpriteColumns) columns = readWidth(picture, size);
  return censusOf(histogram(picture, std::min(columns, picture.keptWidth())), picture, size,
                  matching, [](std::uint32_t) { return true; });
}

ColourCensus warningCensus(const Picture& picture, SpriteSize size, int columns,
                           const ColourMatching& matching) {
  // A few such colours (the usual case, none at all) are counted one by one; more, or colours
  // folded past the palette, in one pass over everything.
  constexpr std::size_t kOneByOne = 8;
  if (columns == kSpriteColumns) columns = readWidth(picture, size);
  const int width = std::min(columns, picture.keptWidth());
  const auto keep = [&matching](std::uint32_t argb) {
    const ColourKind kind = judgeColour(argb, matching).kind;
    return worthWarning(kind) || kind == ColourKind::Snapped;
  };
  const std::vector<std::size_t> entries = keptEntries(picture, keep);
  if (picture.hasExactColours() || entries.size() > kOneByOne)
    return censusOf(histogram(picture, width), picture, size, matching, keep);
  Histogram h;
  for (const std::size_t entry : entries)
    h.entries[entry].pixels = countEntry(picture, width, entry);
  findFirstPixels(picture, width, h);
  ColourCensus census = censusOf(h, picture, size, matching, keep);
  census.anyVisible = anyShade(picture, width, matching);
  return census;
}

ColourCensus pastedCensus(const std::vector<ColourCensus>& parts,
                          const std::vector<CensusPlace>& places) {
  ColourCensus pasted;
  std::unordered_map<std::uint32_t, std::size_t> at;  // colour → its entry in pasted
  for (std::size_t i = 0; i < parts.size(); ++i) {
    pasted.anyVisible = pasted.anyVisible || parts[i].anyVisible;
    for (ColourCount c : parts[i].colours) {
      const auto [entry, fresh] = at.emplace(c.argb, pasted.colours.size());
      if (!fresh) {
        pasted.colours[entry->second].pixels += c.pixels;
        continue;
      }
      c.y += places[i].firstRow;
      if (c.sprite != 0) c.sprite += places[i].spritesBefore;
      pasted.colours.push_back(c);
    }
  }
  sortByCount(pasted);
  return pasted;
}

}  // namespace ky
