#pragma once

#include <optional>

#include "engine/grid_source.h"
#include "engine/sprite_size.h"

namespace ky {

// How ky-convert reads a sheet beyond one column of sprites: what --grid and its companions ask.
struct SheetOptions {
  bool grid = false;
  std::optional<CellOrder> order;  // along the rows unless given
  std::optional<int> frames;       // the first cells kept of each picture's grid
  bool skipEmpty = false;
  // Neither --size nor an option only 32×32 takes was given: a sheet 16 pixels wide is 16×16.
  bool sizeFromWidth = false;
};

// The size the sheet is read at: `given`, unless the width decides it.
SpriteSize sheetSize(const SheetOptions& options, SpriteSize given, int width);

// The most cells --frames keeps and the most columns --reverse --columns writes.
inline constexpr int kMaxFrames = 1 << 20;
inline constexpr int kMaxGridColumns = 4096;

}  // namespace ky
