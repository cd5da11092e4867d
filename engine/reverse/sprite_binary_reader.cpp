#include "engine/reverse/sprite_binary_reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/parallel/task_pool.h"

namespace ky {
namespace {

constexpr std::string_view kGraphlibSize{"\x00\x20\x00\x04", 4};  // dc.w 32,4
constexpr std::string_view kGenlibSize{"\x20\x02", 2};            // dc.b 32,2
// The least a part on a thread of its own reads, and the parts a thread takes at most, as for a
// text.
constexpr std::size_t kMinPartBytes = std::size_t{256} << 10;
constexpr std::size_t kPartsPerThread = 4;

TextLayout layoutOf(const LayoutOptions& options) {
  if (!options.size && !options.format) {
    throw SpriteBinaryError(
        "des octets bruts ne disent pas leur disposition: indiquez --size 16 (et --masked) ou "
        "--size 32 (et --format)");
  }
  if (options.size == SpriteSize::Small)
    return options.masked.value_or(false) ? TextLayout::Sprite16Masked
                                          : TextLayout::Sprite16Unmasked;
  return options.format.value_or(TargetFormat::Graphlib) == TargetFormat::Genlib
             ? TextLayout::Genlib
             : TextLayout::Graphlib;
}

// The bytes of one sprite's rows in one block, and its size word ahead of them.
std::size_t rowBytes(TextLayout layout) {
  switch (layout) {
    case TextLayout::Sprite16Masked:
      return 16 * 6;
    case TextLayout::Sprite16Unmasked:
      return 16 * 4;
    case TextLayout::Genlib:
      return 32 * 8;
    case TextLayout::Graphlib:
      break;
  }
  return 32 * 4;
}
std::string_view sizeWord(TextLayout layout) {
  return layout == TextLayout::Genlib     ? kGenlibSize
         : layout == TextLayout::Graphlib ? kGraphlibSize
                                          : std::string_view();
}

std::uint32_t word16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                                    static_cast<unsigned char>(bytes[at + 1]));
}
std::uint32_t word32(std::string_view bytes, std::size_t at) {
  return word16(bytes, at) << 16 | word16(bytes, at + 2);
}

// Whether every sprite of every block starts with the size word, read as blocks of `count`
// sprites of `sprite` bytes.
bool sizeWordsEverywhere(std::string_view bytes, std::string_view size, std::size_t sprite) {
  for (std::size_t at = 0; at < bytes.size(); at += sprite)
    if (bytes.substr(at, size.size()) != size) return false;
  return true;
}

// Sprites first .. end of count, `sprite` bytes each (`skip` of them a size word), as rows.
std::vector<RowBits> readSprites(std::string_view bytes, TextLayout layout, std::size_t count,
                                 std::size_t sprite, std::size_t skip, std::size_t first,
                                 std::size_t end) {
  const auto edge = static_cast<std::size_t>(ky::edge(layoutSize(layout)));
  std::vector<RowBits> rows;
  rows.reserve((end - first) * edge);
  for (std::size_t n = first; n < end; ++n) {
    const std::size_t start = n * sprite + skip;
    for (std::size_t y = 0; y < edge; ++y) {
      switch (layout) {
        case TextLayout::Sprite16Masked: {
          const std::size_t at = start + 6 * y;
          rows.push_back({16, word16(bytes, at), word16(bytes, at + 2), word16(bytes, at + 4)});
          break;
        }
        case TextLayout::Sprite16Unmasked: {
          const std::size_t at = start + 4 * y;
          rows.push_back({16, 0xFFFF, word16(bytes, at), word16(bytes, at + 2)});
          break;
        }
        case TextLayout::Genlib: {
          const std::size_t at = start + 8 * y;
          rows.push_back({32, 0xFFFFFFFFu, word16(bytes, at) << 16 | word16(bytes, at + 4),
                          word16(bytes, at + 2) << 16 | word16(bytes, at + 6)});
          break;
        }
        case TextLayout::Graphlib: {
          const std::size_t at = start + 4 * y;
          const std::size_t block = count * sprite;
          rows.push_back(
              {32, word32(bytes, at + 2 * block), word32(bytes, at + block), word32(bytes, at)});
          break;
        }
      }
    }
  }
  return rows;
}

}  // namespace

SpritePlanes readSpriteBinary(std::string_view bytes, const LayoutOptions& options,
                              std::uint64_t maxPixels, const ReadThreads& threads) {
  const TextLayout layout = layoutOf(options);
  const std::size_t blocks = layout == TextLayout::Graphlib ? 3 : 1;
  const std::size_t plain = rowBytes(layout);
  const std::string_view size = sizeWord(layout);
  const std::size_t sized = plain + size.size();
  const std::string where(layoutName(layout));
  if (bytes.empty()) throw SpriteBinaryError("fichier vide: aucun sprite " + where + " à lire");
  const bool plainFits = bytes.size() % (blocks * plain) == 0;
  const bool sizedFits = !size.empty() && bytes.size() % (blocks * sized) == 0 &&
                         sizeWordsEverywhere(bytes, size, sized);
  if (!plainFits && !sizedFits) {
    std::string reason = std::to_string(bytes.size()) +
                         " octets: pas un nombre entier de sprites " + where + " (" +
                         std::to_string(blocks * plain) + " octets par sprite";
    if (!size.empty())
      reason += ", " + std::to_string(blocks * sized) + " avec les lignes de taille";
    throw SpriteBinaryError(reason + "); vérifiez --size et " +
                            (blocks == 1 && size.empty() ? "--masked" : "--format"));
  }
  const std::size_t sprite = sizedFits ? sized : plain;
  const std::size_t skip = sizedFits ? size.size() : 0;
  const std::size_t count = bytes.size() / (blocks * sprite);
  const auto edge = static_cast<std::uint64_t>(ky::edge(layoutSize(layout)));
  if (count * edge * edge > maxPixels) {
    throw SpriteBinaryError("trop de sprites: l'image dépasserait " + std::to_string(maxPixels) +
                            " pixels");
  }
  // Parts of whole sprites, each read on its own thread into rows of its own: the rows' memory is
  // first touched there, and the planes keep the parts as they are.
  const std::size_t wanted =
      threads.partBytes > 0 ? 1 + bytes.size() / threads.partBytes
      : threads.threads > 1
          ? std::clamp<std::size_t>(bytes.size() / kMinPartBytes, 1,
                                    kPartsPerThread * static_cast<std::size_t>(threads.threads))
          : 1;
  const std::size_t perPart = (count + std::min(wanted, count) - 1) / std::min(wanted, count);
  const std::size_t parts = (count + perPart - 1) / perPart;
  if (parts == 1)
    return SpritePlanes(layout, readSprites(bytes, layout, count, sprite, skip, 0, count));
  std::vector<std::vector<RowBits>> rows(parts);
  runTasks(threads.pool, threads.threads, static_cast<int>(parts), [&](int i) {
    const std::size_t first = static_cast<std::size_t>(i) * perPart;
    const std::size_t end = std::min(count, first + perPart);
    rows[static_cast<std::size_t>(i)] = readSprites(bytes, layout, count, sprite, skip, first, end);
    if (!threads.partRead) return;
    // Graphlib's three blocks each hold the part's sprites at the same place.
    const std::size_t block = count * sprite;
    for (std::size_t b = 0; b < blocks; ++b)
      threads.partRead(bytes.substr(b * block + first * sprite, (end - first) * sprite));
  });
  return SpritePlanes(layout, std::move(rows));
}

}  // namespace ky
