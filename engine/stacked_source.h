#pragma once

#include <cstdint>
#include <vector>

#include "engine/pixel_source.h"
#include "engine/sprite_size.h"

namespace ky {

// Several pictures read as one sheet, stacked in order, each starting on a new sprite: a picture
// of k sprites takes k·S rows, those past its own height read as outside (-1, transparent), as
// do columns past its own width. So the text of the stack is the text of the one sheet the
// pictures would make pasted one under the other. A view: the sources must outlive it.
class StackedSource final : public PixelSource {
 public:
  // counts[i] is how many sprites parts[i] gives (countSprites).
  StackedSource(std::vector<const PixelSource*> parts, const std::vector<int>& counts,
                SpriteSize size);

  std::int32_t point(int x, int y) const override;
  int width() const override { return width_; }
  int height() const override { return height_; }
  void classifyRow(int y, int n, PixelClass* out) const override;
  void classifyBlock(int x0, int y0, int rows, int n, PixelClass* out) const override;

  // The sprites of all the parts.
  int count() const;
  // The part holding sprite n (from 1).
  std::size_t partOfSprite(int sprite) const;
  // The first sprite (from 1) of part i.
  int firstSprite(std::size_t part) const;

 private:
  // The part holding row y, or parts_.size() when y is outside.
  std::size_t partOfRow(int y) const;

  std::vector<const PixelSource*> parts_;
  std::vector<int> firstRow_;  // parts_.size() + 1 entries, the last the stack's height
  int edge_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace ky
