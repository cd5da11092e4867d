#include "cli/grid_sheet.h"

#include <algorithm>

#include "engine/short_list.h"

namespace ky {

GridSource cutGrid(const PixelSource& picture, SpriteSize size, const SheetOptions& options,
                   std::vector<int>& skipped) {
  GridSource grid(picture, size, options.order.value_or(CellOrder::Rows));
  std::vector<int> cells = grid.kept();
  if (options.frames && static_cast<std::size_t>(*options.frames) < cells.size())
    cells.resize(static_cast<std::size_t>(*options.frames));
  if (options.skipEmpty) {
    std::vector<int> visible;
    for (const int cell : cells) {
      if (grid.cellVisible(cell)) {
        visible.push_back(cell);
      } else {
        skipped.push_back(cell + 1);
      }
    }
    cells = std::move(visible);
  }
  grid.keep(std::move(cells));
  return grid;
}

std::vector<std::string> gridWarnings(const PixelSource& picture, SpriteSize size) {
  const int s = edge(size);
  const std::string multiple = " n'est pas un multiple de " + std::to_string(s) + " pixels.";
  std::vector<std::string> lines;
  if (picture.width() % s != 0) lines.push_back("Attention: la largeur de l'image" + multiple);
  if (picture.height() % s != 0) lines.push_back("Attention: la hauteur de l'image" + multiple);
  return lines;
}

std::string skippedLine(const std::vector<int>& skipped) {
  return (skipped.size() > 1 ? "cellules sans pixel visible ignorées: "
                             : "cellule sans pixel visible ignorée: ") +
         numberList(skipped);
}

std::optional<std::string> narrowSheetWarning(int width, SpriteSize size) {
  const int small = edge(SpriteSize::Small);
  if (size != SpriteSize::Large || width > small) return std::nullopt;
  return "Attention: l'image n'a que " + std::to_string(width) +
         (width > 1 ? " pixels" : " pixel") +
         " de large, ses sprites 32×32 seraient à moitié vides; voulez-vous dire --size 16?";
}

void numberByGrid(ColourCensus& census, const GridSource& grid) {
  for (ColourCount& c : census.colours) c.sprite = grid.spriteAt(c.x, c.y);
}

}  // namespace ky
