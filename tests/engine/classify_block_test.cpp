// Sources that read a sprite's rows in one call: what they give is what point() gives, pixel by
// pixel, for blocks inside one cell or part and for those that cross, start off the left edge or
// reach past the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/grid_source.h"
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
