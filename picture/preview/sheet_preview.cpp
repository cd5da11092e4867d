#include "picture/preview/sheet_preview.h"

#include <algorithm>

#include "picture/preview/png_writer.h"

namespace ky {
namespace {

// The colour, or the first below it that neither a shade nor one of `taken` has.
std::uint32_t freeColour(std::uint32_t colour, const ShadeSet& shades,
                         std::initializer_list<std::uint32_t> taken) {
  const auto used = [&](std::uint32_t c) {
    return shades.holds(c) || std::find(taken.begin(), taken.end(), c) != taken.end();
  };
  while (used(colour)) --colour;
  return colour;
}

void putRgb(std::uint8_t* out, std::uint32_t rgb, int count) {
  for (int i = 0; i < count; ++i, out += 4) {
    out[0] = static_cast<std::uint8_t>(rgb >> 16);
    out[1] = static_cast<std::uint8_t>(rgb >> 8);
    out[2] = static_cast<std::uint8_t>(rgb);
    out[3] = 0xFF;
  }
}

}  // namespace

PreviewColours previewColours(const ShadeSet& shades) {
  PreviewColours colours{};
  colours.checker[0] = freeColour(0xF2F4F7, shades, {});
  colours.checker[1] = freeColour(0xD9DEE6, shades, {colours.checker[0]});
  colours.mark = freeColour(0xFF0000, shades, {colours.checker[0], colours.checker[1]});
  return colours;
}

PreviewSize previewSize(int count, SpriteSize size, int scale) {
  const int cell = edge(size) * scale;
  const int columns = std::clamp(count, 1, kPreviewColumns);
  const int rows = std::max(1, (count + kPreviewColumns - 1) / kPreviewColumns);
  return {columns * (cell + 1) - 1, rows * (cell + 1) - 1};
}

void writeSheetPreview(const ShadeSet& shades, const std::vector<SpriteOrigin>& sprites,
                       SpriteSize size, int scale, TextSink& sink) {
  const int s = edge(size);
  const int count = static_cast<int>(sprites.size());
  const PreviewSize preview = previewSize(count, size, scale);
  const PreviewColours colours = previewColours(shades);
  PngWriter png(preview.width, preview.height, sink);
  std::vector<std::uint8_t> line(static_cast<std::size_t>(preview.width) * 4);
  const std::vector<std::uint8_t> gap(line.size(), 0);
  const int rows = (preview.height + 1) / (s * scale + 1);
  for (int row = 0; row < rows; ++row) {
    if (row > 0) png.writeRow(gap.data());
    for (int sy = 0; sy < s; ++sy) {
      std::fill(line.begin(), line.end(), std::uint8_t{0});
      for (int column = 0; column < kPreviewColumns; ++column) {
        const int n = row * kPreviewColumns + column;
        if (n >= count) break;
        const SpriteOrigin origin = sprites[static_cast<std::size_t>(n)];
        std::uint8_t* out = line.data() + static_cast<std::size_t>(column * (s * scale + 1)) * 4;
        for (int sx = 0; sx < s; ++sx, out += 4 * scale) {
          const ColourVerdict verdict = origin.picture->verdictAt(origin.x + sx, origin.y + sy);
          const PixelClass c = readClass(verdict);
          const std::uint32_t rgb = c != PixelClass::Transparent ? shades.rgbOf(c)
                                    : worthWarning(verdict.kind) ? colours.mark
                                                                 : colours.checker[(sx + sy) & 1];
          putRgb(out, rgb, scale);
        }
      }
      for (int k = 0; k < scale; ++k) png.writeRow(line.data());
    }
  }
}

}  // namespace ky
