#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/grid_source.h"
#include "engine/sprite_size.h"

namespace ky {

// How ky-convert reads a sheet beyond one column of sprites: what --grid and its companions ask.
struct SheetOptions {
  bool grid = false;
  std::optional<CellOrder> order;  // along the rows unless given
  std::optional<int> frames;       // the first cells kept
  bool skipEmpty = false;
  // Neither --size nor an option only 32×32 takes was given: a sheet 16 pixels wide is 16×16.
  bool sizeFromWidth = false;
};

// The options of this file as ky-convert's parser hands them over.
enum class SheetOption { Grid, Order, Frames, SkipEmpty, Columns };

// Applies one of them (`name` as written, `value` empty for a flag); columns is --reverse's
// --columns. The words of a usage error when the value is wrong.
std::optional<std::string> applySheetOption(SheetOptions& options, int& columns, SheetOption which,
                                            std::string_view name, std::string_view value);

// The words of a usage error for an option given without the one it needs (--frames without
// --grid); none when they fit together.
std::optional<std::string> checkSheetOptions(const SheetOptions& options);

// The size the sheet is read at: `given`, unless the width decides it.
SpriteSize sheetSize(const SheetOptions& options, SpriteSize given, int width);

// An option's value as a whole number from 1 to max into out, or the words saying it is not one.
std::optional<std::string> wholeNumber(std::string_view name, std::string_view value, int max,
                                       int& out);

// The most cells --frames keeps and the most columns --reverse --columns writes.
inline constexpr int kMaxFrames = 1 << 20;
inline constexpr int kMaxGridColumns = 4096;

}  // namespace ky
