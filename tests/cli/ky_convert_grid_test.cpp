// Sheets as artists draw them, through the program: grids in both orders with cut edges, the
// first frames, empty cells left out, the way back as a grid, and the size found from the width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/cli/scratch_folder.h"
#include "tests/cli/test_bitmap.h"

namespace ky::test {
namespace {

const std::string kProgram = KY_CONVERT_PATH;

// Test names from the cases' own.
const auto caseName = [](const auto& info) { return std::string(info.param.name); };

std::vector<std::string> joined(std::vector<std::string> head,
                                const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

struct Sheet {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> colours;  // row after row
  std::vector<bool> emptyCells;        // along the rows, for a grid

  std::uint32_t at(int x, int y) const {
    if (x >= width || y >= height) return kBmpRed;
    return colours[static_cast<std::size_t>(y * width + x)];
  }
  std::string bitmap() const {
    return makeBitmap24(width, height, [this](int x, int y) { return at(x, y); });
  }
};

// Shades and transparent colours at random; each cell empty (all red) one time in four.
Sheet randomGrid(int width, int height, int edge, std::mt19937& random) {
  constexpr std::uint32_t kChoices[] = {kBmpBlack, kBmpWhite, kBmpLight, kBmpDark, kBmpRed};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kChoices) - 1);
  const int across = (width + edge - 1) / edge;
  std::vector<bool> empty;
  for (int i = 0; i < across * ((height + edge - 1) / edge); ++i)
    empty.push_back(std::uniform_int_distribution(0, 3)(random) == 0);
  Sheet sheet{width, height, {}, empty};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool blank = empty[static_cast<std::size_t>((y / edge) * across + x / edge)];
      sheet.colours.push_back(blank ? kBmpRed : kChoices[pick(random)]);
    }
  }
  return sheet;
}

// The cells as --grid numbers them, stacked as one column, cut cells filled with transparent.
Sheet stacked(const Sheet& grid, int edge, bool byColumns) {
  const int across = (grid.width + edge - 1) / edge;
  const int down = (grid.height + edge - 1) / edge;
  Sheet column{edge, across * down * edge, {}, {}};
  for (int cell = 0; cell < across * down; ++cell) {
    const int cx = (byColumns ? cell / down : cell % across) * edge;
    const int cy = (byColumns ? cell % down : cell / across) * edge;
    for (int y = 0; y < edge; ++y)
      for (int x = 0; x < edge; ++x) column.colours.push_back(grid.at(cx + x, cy + y));
  }
  return column;
}

struct Layout {
  const char* name;
  int edge;
  std::vector<std::string> args;
};

const Layout kLayouts[] = {
    {"Unmasked16", 16, {"--size", "16"}},
    {"Masked16", 16, {"--size", "16", "--masked"}},
    {"Graphlib", 32, {"--size", "32"}},
    {"Genlib", 32, {"--size", "32", "--format", "genlib"}},
};

class GridTest : public ScratchFolder, public ::testing::WithParamInterface<Layout> {};

// Every layout, both orders, whole and cut edges, --frames and --skip-empty: the grid's text
// written back as a grid of N columns reads back as the same text, and is the text of the same
// cells stacked as a column.
TEST_P(GridTest, BackAndForthAndAsAColumnGiveTheSameText) {
  const Layout& layout = GetParam();
  const int s = layout.edge;
  std::mt19937 random(static_cast<std::uint32_t>(s * 7 + layout.args.size()));
  for (int round = 0; round < 8; ++round) {
    const bool byColumns = round % 2 == 1;
    const bool cut = round % 4 >= 2;
    const int width = s * std::uniform_int_distribution(1, 4)(random) + (cut ? s / 2 : 0);
    const int height = s * std::uniform_int_distribution(1, 3)(random) + (cut ? 3 : 0);
    const Sheet grid = randomGrid(width, height, s, random);
    SCOPED_TRACE(std::to_string(width) + "×" + std::to_string(height) +
                 (byColumns ? " columns" : " rows"));

    std::vector<std::string> gridArgs = joined(layout.args, {"--grid"});
    if (byColumns) gridArgs = joined(gridArgs, {"--order", "columns"});
    const ChildResult whole = runChild(kProgram, joined(gridArgs, {write("g.bmp", grid.bitmap())}));
    ASSERT_EQ(whole.exitStatus, 0) << whole.err;
    const ChildResult column = runChild(
        kProgram, joined(layout.args, {write("c.bmp", stacked(grid, s, byColumns).bitmap())}));
    ASSERT_EQ(column.exitStatus, 0) << column.err;
    EXPECT_EQ(whole.out, column.out);

    std::vector<std::string> chosen = gridArgs;
    if (round % 3 == 0) chosen = joined(chosen, {"--frames", "2"});
    if (round % 3 == 1) chosen = joined(chosen, {"--skip-empty"});
    const std::string text = path("g.s");
    const ChildResult forth = runChild(kProgram, joined(chosen, {path("g.bmp"), "-o", text}));
    if (forth.exitStatus != 0) {  // every cell empty
      EXPECT_NE(forth.err.find("aucune cellule"), std::string::npos) << forth.err;
      continue;
    }
    // The sprites the first way kept: what the way back reads of its grid, the rest being the
    // empty cells that fill its last row.
    const int cells = static_cast<int>(grid.emptyCells.size());
    int kept = round % 3 == 0 ? std::min(2, cells) : cells;
    if (round % 3 == 1)
      kept = static_cast<int>(std::count(grid.emptyCells.begin(), grid.emptyCells.end(), false));
    const std::string columns = std::to_string(std::uniform_int_distribution(1, 5)(random));
    const std::string back = path("back.bmp");
    const ChildResult reverse =
        runChild(kProgram, joined({"--reverse", "--columns", columns}, {text, "-o", back}));
    ASSERT_EQ(reverse.exitStatus, 0) << reverse.err;
    const ChildResult again =
        runChild(kProgram, joined(layout.args, {"--grid", "--frames", std::to_string(kept), back}));
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_EQ(again.out, read(text)) << "--columns " << columns;
  }
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, GridTest, ::testing::ValuesIn(kLayouts), caseName);

class SheetTest : public ScratchFolder {};

// A 40×40 grid of 32×32 cells: the warnings of its cut edges, a line naming the empty cells left
// out (not a warning: --strict lets it pass), and a grid with nothing visible refused.
TEST_F(SheetTest, GridWarningsAndSkippedCells) {
  // Cells 1 and 4 (rows order) hold a black pixel; 2 and 3 are empty.
  const std::string grid =
      write("g.bmp", makeBitmap24(40, 40, [](int x, int y) {
              return (x == 0 && y == 0) || (x == 33 && y == 33) ? kBmpBlack : kBmpRed;
            }));
  const ChildResult cut = runChild(kProgram, {"--grid", grid});
  ASSERT_EQ(cut.exitStatus, 0) << cut.err;
  EXPECT_EQ(cut.err, "ky-convert: " + grid +
                         ": Attention: la largeur de l'image n'est pas un multiple de 32 "
                         "pixels: la dernière colonne de cellules n'a que 8 pixels de large, le "
                         "reste est transparent; donnez à l'image une largeur multiple de 32."
                         "\nky-convert: " +
                         grid +
                         ": Attention: la hauteur de l'image n'est pas un multiple de 32 pixels: "
                         "la dernière rangée de cellules n'a que 8 lignes de haut, le reste est "
                         "transparent; donnez à l'image une hauteur multiple de 32.\n");

  const ChildResult skipped = runChild(kProgram, {"--grid", "--skip-empty", grid});
  ASSERT_EQ(skipped.exitStatus, 0) << skipped.err;
  EXPECT_NE(skipped.err.find(": cellules sans pixel visible ignorées: 2, 3\n"), std::string::npos)
      << skipped.err;
  const ChildResult columns =
      runChild(kProgram, {"--grid", "--order", "columns", "--skip-empty", "--frames", "3", grid});
  EXPECT_NE(columns.err.find(": cellules sans pixel visible ignorées: 2, 3\n"), std::string::npos)
      << columns.err;
  const ChildResult first = runChild(kProgram, {"--grid", "--frames", "1", "--skip-empty", grid});
  EXPECT_EQ(first.err.find("ignorée"), std::string::npos) << first.err;

  const std::string blank =
      write("blank.bmp", makeBitmap24(64, 32, [](int, int) { return kBmpRed; }));
  const ChildResult none = runChild(kProgram, {"--grid", "--skip-empty", blank});
  EXPECT_EQ(none.exitStatus, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("aucune cellule de la grille n'a de pixel visible"), std::string::npos);
}

// Without --size a sheet exactly 16 pixels wide is 16×16; 32×32 asked of a sheet at most 16
// wide warns once, naming the option that fits, and --strict refuses it.
TEST_F(SheetTest, SizeFromTheWidth) {
  const auto column = [](int width) {
    return makeBitmap24(width, 32,
                        [](int x, int y) { return (x + y) % 3 == 0 ? kBmpBlack : kBmpWhite; });
  };
  const std::string sixteen = write("s16.bmp", column(16));
  const ChildResult found = runChild(kProgram, {sixteen});
  const ChildResult given = runChild(kProgram, {"--size", "16", sixteen});
  ASSERT_EQ(found.exitStatus, 0) << found.err;
  EXPECT_EQ(found.out, given.out);
  EXPECT_EQ(found.err, "");

  struct Case {
    std::vector<std::string> args;
    int width;
    std::string line;
  };
  const Case cases[] = {
      {{"--size", "32"},
       16,
       "l'image n'a que 16 pixels de large, ses sprites 32×32 seraient à moitié vides; voulez-vous "
       "dire --size 16?"},
      {{"--format", "genlib"}, 16, "l'image n'a que 16 pixels de large"},
      {{}, 10, "l'image n'a que 10 pixels de large"},
      {{}, 1, "l'image n'a que 1 pixel de large"},
  };
  for (const Case& c : cases) {
    const std::string file = write("n.bmp", column(c.width));
    const ChildResult warned = runChild(kProgram, joined(c.args, {file}));
    EXPECT_EQ(warned.exitStatus, 0);
    EXPECT_NE(warned.err.find(": Attention: " + c.line), std::string::npos) << warned.err;
    const ChildResult strict = runChild(kProgram, joined(c.args, {"--strict", file}));
    EXPECT_EQ(strict.exitStatus, 1);
    EXPECT_EQ(strict.out, "");
    EXPECT_NE(strict.err.find(": erreur avec --strict: " + c.line), std::string::npos)
        << strict.err;
  }
  // 17 wide is a 32×32 sheet with nothing to say about it.
  const ChildResult wider = runChild(kProgram, {write("s17.bmp", column(17))});
  EXPECT_EQ(wider.err, "");
}

// Options that need another, and values out of range: one line, exit 2, nothing written.
TEST_F(SheetTest, UsageErrors) {
  const std::string sheet =
      write("s.bmp", makeBitmap24(32, 32, [](int, int) { return kBmpBlack; }));
  const std::string text = write("s.s", "");
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--frames", "2", sheet}, "--frames ne s'applique qu'avec --grid"},
      {{"--skip-empty", sheet}, "--skip-empty ne s'applique qu'avec --grid"},
      {{"--order", "columns", sheet}, "--order ne s'applique qu'avec --grid"},
      {{"--grid", "--order", "diagonal", sheet},
       "--order: valeur invalide « diagonal » (rows ou columns)"},
      {{"--grid", "--frames", "0", sheet}, "--frames: valeur invalide « 0 » (1 à 1048576)"},
      {{"--grid", "--frames", "x", sheet}, "--frames: valeur invalide « x » (1 à 1048576)"},
      {{"--columns", "2", sheet}, "--columns ne s'applique qu'avec --reverse"},
      {{"--reverse", "--columns", "0", text}, "--columns: valeur invalide « 0 » (1 à 4096)"},
      {{"--reverse", "--grid", text}, "--grid ne s'applique pas avec --reverse"},
  };
  for (const Case& c : cases) {
    const ChildResult r = runChild(kProgram, c.args);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ky-convert: " + c.error + " (voir ky-convert --help)\n");
  }
}

}  // namespace
}  // namespace ky::test
