#include "cli/grid_sheet.h"

#include <algorithm>

#include "engine/short_list.h"
#include "engine/sprite_sheet.h"

namespace ky {

GridSource cutGrid(const PixelSource& picture, SpriteSize size, const SheetOptions& options,
                   std::vector<int>& skipped) {
  GridSource grid(picture, size, options.order.value_or(CellOrder::Rows));
  // Every cell is kept already; a copy of the list and its origins again would cost a grid of
  // 65,536 cells some 0.8 MB and a millisecond.
  if (!options.skipEmpty &&
      (!options.frames || static_cast<std::size_t>(*options.frames) >= grid.kept().size()))
    return grid;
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

namespace {

// "n'a que 8 pixels de large", "n'a qu'une ligne de haut".
std::string onlyPart(int n, const char* one, const char* many, const char* extent) {
  return (n == 1 ? std::string("n'a qu'") + one : "n'a que " + std::to_string(n) + " " + many) +
         " " + extent;
}

}  // namespace

std::vector<std::string> columnWarnings(const PixelSource& picture, SpriteSize size, int count) {
  const int s = edge(size);
  const int width = picture.width();
  const int lastRows = picture.height() % s;
  std::vector<std::string> lines = validateSheet(picture, size, count).warnings;
  // The window's lines, each told what came of it and what to do.
  for (std::string& line : lines) {
    if (line.ends_with('.')) line.pop_back();
    if (line.starts_with("Attention: la largeur")) {
      line += ": seules les " + std::to_string(s) + " premières de ses " + std::to_string(width) +
              " colonnes sont lues; pour des sprites côte à côte, ajoutez --grid.";
    } else {
      const std::string rows = lastRows == 1
                                   ? "sa première ligne"
                                   : "ses " + std::to_string(lastRows) + " premières lignes";
      line += std::string(": ") + (count > 1 ? "le dernier sprite" : "le sprite") + " n'a que " +
              rows + ", le reste est transparent; donnez à l'image une hauteur multiple de " +
              std::to_string(s) + ".";
    }
  }
  return lines;
}

std::vector<std::string> gridWarnings(const PixelSource& picture, SpriteSize size) {
  const int s = edge(size);
  std::vector<std::string> lines;
  // The last column or row of cells cut by the picture's edge, and the side that is not a
  // multiple of the cells.
  const auto cut = [&lines, s](int left, const char* side, const char* cells, const char* one,
                               const char* many, const char* extent) {
    if (left == 0) return;
    lines.push_back(std::string("Attention: la ") + side + " de l'image n'est pas un multiple de " +
                    std::to_string(s) + " pixels: la dernière " + cells + " de cellules " +
                    onlyPart(left, one, many, extent) +
                    ", le reste est transparent; donnez à l'image une " + side + " multiple de " +
                    std::to_string(s) + ".");
  };
  cut(picture.width() % s, "largeur", "colonne", "un pixel", "pixels", "de large");
  cut(picture.height() % s, "hauteur", "rangée", "une ligne", "lignes", "de haut");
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
