#pragma once

#include <vector>

#include "engine/pixel_source.h"
#include "engine/sprite_size.h"

namespace ky {

// How the cells of a grid are numbered: along the rows (left to right, then top to bottom) or
// down the columns (top to bottom, then left to right).
enum class CellOrder { Rows, Columns };

// A picture cut into S×S cells, seen as the column of sprites the writers, the count and the
// checks read: sprite n is the n-th kept cell. Cells cut by the picture's right or bottom edge
// read as transparent past it. A view: the picture must outlive it.
class GridSource final : public PixelSource {
 public:
  // Every cell, in the order given.
  GridSource(const PixelSource& picture, SpriteSize size, CellOrder order);

  int cellCount() const { return columns_ * rows_; }
  // The kept cells, as numbers in the grid's order (from 0); a sprite for each.
  const std::vector<int>& kept() const { return kept_; }
  void keep(std::vector<int> cells);
  // The cell a grid number names, top-left pixel in the picture.
  int cellX(int cell) const;
  int cellY(int cell) const;
  // Whether the cell holds a visible pixel.
  bool cellVisible(int cell) const;
  // The sprite (from 1) whose cell holds picture pixel (x, y); 0 when that cell is not kept.
  int spriteAt(int x, int y) const;

  std::int32_t point(int x, int y) const override;
  int width() const override { return edge_; }
  int height() const override { return static_cast<int>(kept_.size()) * edge_; }
  // Only when no cell is cut: a cut cell answers -1 past the picture's edge.
  bool outsideOnlyPastEdges() const override { return uncut_; }
  void classifyRow(int y, int n, PixelClass* out) const override;
  void classifyBlock(int x0, int y0, int rows, int n, PixelClass* out) const override;

 private:
  const PixelSource* picture_;
  int edge_;
  CellOrder order_;
  int columns_;
  int rows_;
  int shift_;  // log2 of the edge: rows to sprites without a division
  bool uncut_;
  std::vector<int> kept_;
  // Each kept cell's top-left pixel, so that a row is found without dividing.
  struct Origin {
    int x;
    int y;
  };
  std::vector<Origin> origins_;
};

}  // namespace ky
