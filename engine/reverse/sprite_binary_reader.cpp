#include "engine/reverse/sprite_binary_reader.h"

#include <string>
#include <vector>

namespace ky {
namespace {

constexpr std::string_view kGraphlibSize{"\x00\x20\x00\x04", 4};  // dc.w 32,4
constexpr std::string_view kGenlibSize{"\x20\x02", 2};            // dc.b 32,2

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

}  // namespace

SpritePlanes readSpriteBinary(std::string_view bytes, const LayoutOptions& options,
                              std::uint64_t maxPixels) {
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
  std::vector<RowBits> rows;
  rows.reserve(count * edge);
  for (std::size_t n = 0; n < count; ++n) {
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
  return SpritePlanes(layout, std::move(rows));
}

}  // namespace ky
