#include "engine/stacked_source.h"

#include <algorithm>
#include <utility>

namespace ky {

StackedSource::StackedSource(std::vector<const PixelSource*> parts, const std::vector<int>& counts,
                             SpriteSize size)
    : parts_(std::move(parts)), edge_(edge(size)) {
  firstRow_.reserve(parts_.size() + 1);
  int row = 0;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    firstRow_.push_back(row);
    row += counts[i] * edge_;
    width_ = std::max(width_, parts_[i]->width());
  }
  firstRow_.push_back(row);
  height_ = row;
}

std::size_t StackedSource::partOfRow(int y) const {
  if (y < 0 || y >= height_) return parts_.size();
  const auto after = std::upper_bound(firstRow_.begin(), firstRow_.end(), y);
  return static_cast<std::size_t>(after - firstRow_.begin()) - 1;
}

std::int32_t StackedSource::point(int x, int y) const {
  const std::size_t part = partOfRow(y);
  if (part == parts_.size()) return -1;
  return parts_[part]->point(x, y - firstRow_[part]);
}

void StackedSource::classifyRow(int y, int n, PixelClass* out) const {
  const std::size_t part = partOfRow(y);
  if (part == parts_.size()) {
    std::fill_n(out, std::max(n, 0), PixelClass::Transparent);
    return;
  }
  parts_[part]->classifyRow(y - firstRow_[part], n, out);
}

void StackedSource::classifyBlock(int x0, int y0, int rows, int n, PixelClass* out) const {
  // A sprite's rows lie in one part, which reads them in one call.
  const std::size_t part = partOfRow(y0);
  if (x0 != 0 || rows <= 0 || part == parts_.size() || partOfRow(y0 + rows - 1) != part) {
    PixelSource::classifyBlock(x0, y0, rows, n, out);
    return;
  }
  parts_[part]->classifyBlock(0, y0 - firstRow_[part], rows, n, out);
}

int StackedSource::count() const {
  return height_ / edge_;
}

std::size_t StackedSource::partOfSprite(int sprite) const {
  const std::size_t part = partOfRow((sprite - 1) * edge_);
  return part == parts_.size() ? parts_.size() - 1 : part;
}

int StackedSource::firstSprite(std::size_t part) const {
  return firstRow_[part] / edge_ + 1;
}

}  // namespace ky
