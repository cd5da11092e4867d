#include "cli/sheet_options.h"

#include "engine/quoting.h"

namespace ky {

std::optional<std::string> wholeNumber(std::string_view name, std::string_view value, int max,
                                       int& out) {
  long long n = 0;
  bool digits = !value.empty() && value.size() <= 9;
  for (const char c : value) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) n = 10 * n + (c - '0');
  }
  if (!digits || n < 1 || n > max) {
    return std::string(name) + ": valeur invalide " + quoted(value) + " (1 à " +
           std::to_string(max) + ")";
  }
  out = static_cast<int>(n);
  return std::nullopt;
}

std::optional<std::string> applySheetOption(SheetOptions& options, int& columns, SheetOption which,
                                            std::string_view name, std::string_view value) {
  switch (which) {
    case SheetOption::Grid:
      options.grid = true;
      return std::nullopt;
    case SheetOption::Order:
      if (value == "rows") {
        options.order = CellOrder::Rows;
      } else if (value == "columns") {
        options.order = CellOrder::Columns;
      } else {
        return std::string(name) + ": valeur invalide " + quoted(value) + " (rows ou columns)";
      }
      return std::nullopt;
    case SheetOption::Frames: {
      int frames = 0;
      if (auto error = wholeNumber(name, value, kMaxFrames, frames)) return error;
      options.frames = frames;
      return std::nullopt;
    }
    case SheetOption::SkipEmpty:
      options.skipEmpty = true;
      return std::nullopt;
    case SheetOption::Columns:
      return wholeNumber(name, value, kMaxGridColumns, columns);
  }
  return std::nullopt;
}

std::optional<std::string> checkSheetOptions(const SheetOptions& options) {
  if (options.grid) return std::nullopt;
  if (options.order) return "--order ne s'applique qu'avec --grid";
  if (options.frames) return "--frames ne s'applique qu'avec --grid";
  if (options.skipEmpty) return "--skip-empty ne s'applique qu'avec --grid";
  return std::nullopt;
}

SpriteSize sheetSize(const SheetOptions& options, SpriteSize given, int width) {
  return options.sizeFromWidth && width == edge(SpriteSize::Small) ? SpriteSize::Small : given;
}

}  // namespace ky
