#include "picture/formats/banded_decoding.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/parallel/task_pool.h"
#include "picture/model/picture_error.h"

namespace ky {
namespace {

using EntryMap = std::array<std::uint8_t, Picture::kPaletteSize>;

// The bands' colours in band order, as one pass from the top meets them; false when they do not
// fit in the palette. maps[k] takes band k's entries to the merged ones.
bool mergeColours(const std::vector<BandBuilder>& bands, ColourInterner& merged,
                  std::vector<EntryMap>& maps, std::vector<bool>& remapped) {
  for (std::size_t k = 0; k < bands.size(); ++k) {
    const ColourInterner& own = bands[k].colours();
    if (own.overflowed()) return false;
    EntryMap& map = maps[k];
    for (std::size_t e = 0; e < map.size(); ++e) map[e] = static_cast<std::uint8_t>(e);
    for (int n = 0; n < own.otherCount(); ++n) {
      const auto entry = static_cast<std::size_t>(Picture::otherEntry(n));
      map[entry] = merged.intern(own.other(n));
      if (merged.overflowed()) return false;
      if (map[entry] != entry) remapped[k] = true;
    }
  }
  return true;
}

void remapRows(BandBuilder& band, const EntryMap& map) {
  for (int y = band.first(); y < band.end(); ++y) {
    std::uint8_t* row = band.row(y);
    for (int x = 0; x < band.keptWidth(); ++x) row[x] = map[row[x]];
  }
}

}  // namespace

bool decodeInBands(PictureBuilder& whole, const DecodeOptions& options,
                   const std::function<void(BandBuilder&)>& decodeBand) {
  const std::int64_t pixels = std::int64_t{whole.keptWidth()} * whole.height();
  const std::int64_t fit = pixels / std::max<std::int64_t>(1, options.bandPixels);
  // More bands than threads, so that a thread slowed by other work holds up less.
  const int count = static_cast<int>(
      std::min<std::int64_t>({fit, 4 * std::int64_t{options.threads}, whole.height()}));
  if (options.threads < 2 || count < 2) return false;

  std::vector<BandBuilder> bands;
  bands.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const auto edge = [&](int i) {
      return static_cast<int>(std::int64_t{whole.height()} * i / count);
    };
    bands.emplace_back(whole, edge(k), edge(k + 1));
  }
  // The bands are handed out a thread's share apart: the picture's fresh pages are 2 MiB each,
  // and neighbouring bands decoded at once waited for the one thread clearing their page.
  const int threads = std::min(options.threads, count);
  const int stride = (count + threads - 1) / threads;
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(count));
  for (int j = 0; j < stride; ++j)
    for (int k = j; k < count; k += stride) order.push_back(k);
  try {
    runTasks(options.pool, options.threads, count, [&](int i) {
      decodeBand(bands[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])]);
    });
  } catch (const PictureError&) {
    return false;
  }

  ColourInterner merged;
  std::vector<EntryMap> maps(bands.size());
  std::vector<bool> remapped(bands.size(), false);
  if (!mergeColours(bands, merged, maps, remapped)) return false;
  whole.adoptColours(merged);
  // Sprite sheets' bands mostly agree: then no thread starts for nothing.
  if (std::find(remapped.begin(), remapped.end(), true) == remapped.end()) return true;
  runTasks(options.pool, options.threads, count, [&](int k) {
    const auto i = static_cast<std::size_t>(k);
    if (remapped[i]) remapRows(bands[i], maps[i]);
  });
  return true;
}

}  // namespace ky
