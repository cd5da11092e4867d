#include "engine/grid_source.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace ky {
namespace {

int cellsAcross(int pixels, int s) {
  return static_cast<int>((static_cast<std::int64_t>(std::max(pixels, 0)) + s - 1) / s);
}

}  // namespace

GridSource::GridSource(const PixelSource& picture, SpriteSize size, CellOrder order)
    : picture_(&picture),
      edge_(edge(size)),
      order_(order),
      columns_(cellsAcross(picture.width(), edge_)),
      rows_(cellsAcross(picture.height(), edge_)),
      shift_(edge_ == 32 ? 5 : 4),
      uncut_(picture.outsideOnlyPastEdges() && picture.width() % edge_ == 0 &&
             picture.height() % edge_ == 0) {
  std::vector<int> cells(static_cast<std::size_t>(cellCount()));
  for (int i = 0; i < cellCount(); ++i) cells[static_cast<std::size_t>(i)] = i;
  keep(std::move(cells));
}

void GridSource::keep(std::vector<int> cells) {
  kept_ = std::move(cells);
  origins_.clear();
  origins_.reserve(kept_.size());
  for (const int cell : kept_) origins_.push_back({cellX(cell), cellY(cell)});
}

int GridSource::cellX(int cell) const {
  return (order_ == CellOrder::Rows ? cell % columns_ : cell / rows_) * edge_;
}

int GridSource::cellY(int cell) const {
  return (order_ == CellOrder::Rows ? cell / columns_ : cell % rows_) * edge_;
}

bool GridSource::cellVisible(int cell) const {
  std::array<PixelClass, 32> classes;
  const auto n = static_cast<std::size_t>(edge_);
  for (int y = 0; y < edge_; ++y) {
    picture_->classifySpan(cellX(cell), cellY(cell) + y, edge_, classes.data());
    if (std::any_of(classes.begin(), classes.begin() + static_cast<std::ptrdiff_t>(n),
                    [](PixelClass c) { return c != PixelClass::Transparent; }))
      return true;
  }
  return false;
}

int GridSource::spriteAt(int x, int y) const {
  const int column = x / edge_;
  const int row = y / edge_;
  const int cell = order_ == CellOrder::Rows ? row * columns_ + column : column * rows_ + row;
  const auto found = std::find(kept_.begin(), kept_.end(), cell);
  return found == kept_.end() ? 0 : static_cast<int>(found - kept_.begin()) + 1;
}

std::int32_t GridSource::point(int x, int y) const {
  if (x < 0 || y < 0 || x >= edge_ || y >= height()) return kOutside;
  const Origin& o = origins_[static_cast<std::size_t>(y >> shift_)];
  // Past a cut edge the picture answers -1, which reads as transparent like any colour off the
  // shades; the count only probes cells' top-left pixels, which are always inside.
  return picture_->point(o.x + x, o.y + (y & (edge_ - 1)));
}

void GridSource::classifyRow(int y, int n, PixelClass* out) const {
  if (y < 0 || y >= height() || n <= 0) {
    std::fill(out, out + std::max(n, 0), PixelClass::Transparent);
    return;
  }
  const Origin& o = origins_[static_cast<std::size_t>(y >> shift_)];
  const int inside = std::min(n, edge_);
  picture_->classifySpan(o.x, o.y + (y & (edge_ - 1)), inside, out);
  std::fill(out + inside, out + n, PixelClass::Transparent);
}

void GridSource::classifyBlock(int x0, int y0, int rows, int n, PixelClass* out) const {
  // A sprite's rows lie in one cell: the picture reads them all in one call.
  const int last = y0 + rows - 1;
  if (x0 != 0 || n > edge_ || rows <= 0 || y0 < 0 || last >= height() ||
      (y0 >> shift_) != (last >> shift_)) {
    PixelSource::classifyBlock(x0, y0, rows, n, out);
    return;
  }
  const Origin& o = origins_[static_cast<std::size_t>(y0 >> shift_)];
  picture_->classifyBlock(o.x, o.y + (y0 & (edge_ - 1)), rows, n, out);
}

}  // namespace ky
