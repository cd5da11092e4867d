// Sources that read a sprite's rows in one call: what they give is what point() gives, pixel by
// pixel, for blocks inside one cell or part and for those that cross, start off the left edge or
// reach past the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/grid_source.h"
#include "engine/sprite_sheet.h"
#include "engine/stacked_source.h"
#include "tests/engine/fake_sources.h"

namespace ky {
namespace {

using test::ColourSource;
using test::RowSource;

struct Block {
  int x0;
  int y0;
  int rows;
  int n;
};

::testing::AssertionResult readsAsPoints(const PixelSource& source, const Block& b) {
  std::vector<PixelClass> out(static_cast<std::size_t>(b.rows * b.n) + 1, PixelClass::Black);
  source.classifyBlock(b.x0, b.y0, b.rows, b.n, out.data());
  for (int r = 0; r < b.rows; ++r) {
    for (int x = 0; x < b.n; ++x) {
      const PixelClass want = classifyPixel(source.point(b.x0 + x, b.y0 + r));
      if (out[static_cast<std::size_t>(r * b.n + x)] != want) {
        return ::testing::AssertionFailure()
               << "pixel (" << b.x0 + x << ", " << b.y0 + r << ") of the block at (" << b.x0 << ", "
               << b.y0 << "), " << b.rows << " rows of " << b.n;
      }
    }
  }
  if (out.back() != PixelClass::Black) return ::testing::AssertionFailure() << "wrote past it";
  return ::testing::AssertionSuccess();
}

template <typename Source>
Source randomPicture(int width, int height, std::uint32_t seed) {
  Source picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      picture.paint(x, y, std::string(1, "BWLDg."[(seed >> 16) % 6]));
    }
  }
  return picture;
}

// 40 × 40 in 16×16 cells: three a row, the last column and row of cells cut.
TEST(ClassifyBlock, GridCellsInBothOrders) {
  const RowSource picture = randomPicture<RowSource>(40, 40, 3);
  for (const CellOrder order : {CellOrder::Rows, CellOrder::Columns}) {
    SCOPED_TRACE(order == CellOrder::Rows ? "rows" : "columns");
    GridSource grid(picture, SpriteSize::Small, order);
    grid.keep({8, 0, 5, 2, 7});
    for (int n = 1; n <= 5; ++n) {
      const int top = (n - 1) * 16;
      for (const Block b : {Block{0, top, 16, 16},
                            {0, top + 3, 5, 16},
                            {0, top + 8, 16, 16},
                            {0, top, 16, 20},
                            {4, top, 2, 8},
                            {0, top, 1, 0}}) {
        EXPECT_TRUE(readsAsPoints(grid, b)) << "sprite " << n;
      }
    }
    for (const Block b : {Block{0, -3, 8, 16}, {0, 72, 16, 16}, {0, 80, 2, 16}})
      EXPECT_TRUE(readsAsPoints(grid, b));
  }
}

// A grid is counted from its height, without a probe, only when no cell is cut and its picture
// answers -1 only past its edges; either way the count is that of its kept cells.
TEST(GridSource, AnswersOutsideOnlyPastItsEdgesWhenNoCellIsCut) {
  class Edged final : public ColourSource {
   public:
    using ColourSource::ColourSource;
    bool outsideOnlyPastEdges() const override { return true; }
  };
  struct Case {
    int width;
    int height;
    bool edged;
    bool uncut;
  };
  for (const Case c : {Case{48, 32, true, true},
                       {40, 32, true, false},
                       {48, 40, true, false},
                       {40, 40, true, false},
                       {48, 32, false, false}}) {
    for (const SpriteSize size : {SpriteSize::Small, SpriteSize::Large}) {
      const int s = edge(size);
      const bool whole = c.width % s == 0 && c.height % s == 0;
      SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", edge " +
                   std::to_string(s));
      const Edged edged(c.width, c.height);
      const ColourSource plain(c.width, c.height);
      const PixelSource& picture = c.edged ? static_cast<const PixelSource&>(edged) : plain;
      for (const CellOrder order : {CellOrder::Rows, CellOrder::Columns}) {
        GridSource grid(picture, size, order);
        EXPECT_EQ(grid.outsideOnlyPastEdges(), c.uncut && whole);
        bool outsideWithin = false;
        for (int y = 0; y < grid.height(); ++y)
          for (int x = 0; x < grid.width(); ++x) outsideWithin |= grid.point(x, y) == kOutside;
        EXPECT_EQ(outsideWithin, !whole);
        EXPECT_EQ(countSprites(grid, size), grid.cellCount());
        if (grid.cellCount() > 1) {
          grid.keep({grid.cellCount() - 1, 0});
          EXPECT_EQ(countSprites(grid, size), 2);
        }
      }
    }
  }
}

// Parts of 2 sprites (cut short at the bottom) and 1 sprite (narrow), stacked.
TEST(ClassifyBlock, StackedParts) {
  const ColourSource first = randomPicture<ColourSource>(16, 20, 5);
  const RowSource second = randomPicture<RowSource>(10, 16, 6);
  const StackedSource stack({&first, &second}, {2, 1}, SpriteSize::Small);
  for (const Block b : {Block{0, 0, 16, 16},
                        {0, 16, 16, 16},
                        {0, 32, 16, 16},
                        {0, 24, 16, 16},
                        {0, 40, 16, 16},
                        {3, 30, 6, 12},
                        {0, -2, 4, 16}})
    EXPECT_TRUE(readsAsPoints(stack, b));
}

}  // namespace
}  // namespace ky
