#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/sheet_options.h"
#include "engine/grid_source.h"
#include "picture/colours/colour_census.h"

namespace ky {

// The cells --grid converts: every cell in the order asked, the first --frames of them, those
// without a visible pixel left out with --skip-empty (their grid numbers, from 1, in skipped).
GridSource cutGrid(const PixelSource& picture, SpriteSize size, const SheetOptions& options,
                   std::vector<int>& skipped);

// A column's sheet warnings, the window's report lines each with what came of it and what to do
// ("…: seules les 16 premières de ses 32 colonnes sont lues; pour des sprites côte à côte, ajoutez
// --grid.").
std::vector<std::string> columnWarnings(const PixelSource& picture, SpriteSize size, int count);

// A grid's sheet warnings in place of the column's: a width or a height that is not a multiple
// of the sprites' edge, one line each, with the cells it cuts and what to do.
std::vector<std::string> gridWarnings(const PixelSource& picture, SpriteSize size);

// "cellules sans pixel visible ignorées: 3, 7, 8": what --skip-empty left out, in one line.
std::string skippedLine(const std::vector<int>& skipped);

// A 32×32 sheet at most 16 pixels wide: its sprites would be half empty at best; the line names
// its width and the option that fits.
std::optional<std::string> narrowSheetWarning(int width, SpriteSize size);

// The census's first pixels numbered by the sprite the grid makes of their cell (0: not kept).
void numberByGrid(ColourCensus& census, const GridSource& grid);

}  // namespace ky
