// Several pictures in one run: the text is that of the same pictures stacked into one sheet, each
// starting on a new sprite; names from the files; warnings about their own file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/grid_source.h"
#include "tests/cli/child_process.h"
#include "tests/cli/scratch_folder.h"
#include "tests/cli/test_bitmap.h"

namespace ky::test {
namespace {

const std::string kProgram = KY_CONVERT_PATH;

// A picture of pattern p: every shade somewhere, a different place per picture and row.
std::uint32_t shade(int p, int x, int y) {
  constexpr std::uint32_t kShades[] = {kBmpBlack, kBmpWhite, kBmpLight, kBmpDark, kBmpRed};
  return kShades[static_cast<unsigned>(x * 7 + y * 3 + p * 5 + (x ^ y)) % 5];
}

struct Piece {
  int width;
  int height;
};

std::string pieceBytes(int p, const Piece& piece) {
  return makeBitmap24(piece.width, piece.height, [p](int x, int y) { return shade(p, x, y); });
}

// The pieces pasted one under the other, each padded with transparent rows to whole sprites of
// edge and transparent columns to the widest.
std::string stackedBytes(const std::vector<Piece>& pieces, int edge) {
  int width = 0;
  std::vector<int> first;
  int height = 0;
  for (const Piece& piece : pieces) {
    width = std::max(width, piece.width);
    first.push_back(height);
    // Rounds the height up to whole sprites, and to at least one. With edge 32, heights 32, 40 and
    // 32 take 32, 64 and 32 rows, so first is 0, 32, 96 and the sheet is 128 high.
    height += std::max(1, (piece.height + edge - 1) / edge) * edge;
  }
  return makeBitmap24(width, height, [&](int x, int y) {
    // The starts in first are in increasing order, so the search stops at the last piece starting
    // at or above y; the check on p + 1 keeps it inside first on the last piece.
    std::size_t p = 0;
    while (p + 1 < pieces.size() && y >= first[p + 1]) ++p;
    const int row = y - first[p];
    if (x >= pieces[p].width || row >= pieces[p].height) return kBmpRed;
    return shade(static_cast<int>(p), x, row);
  });
}

// Both runs succeed, with the same standard output.
void expectSameOutput(const std::vector<std::string>& several,
                      const std::vector<std::string>& one) {
  const ChildResult r = runChild(kProgram, several);
  const ChildResult expected = runChild(kProgram, one);
  // The single picture is the reference, so its run must succeed before the texts are compared.
  // Standard error is not compared: warnings name the files and depend on each picture's own size,
  // so they can differ between the two runs.
  ASSERT_EQ(expected.exitStatus, 0) << expected.err;
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_FALSE(r.out.empty());
  EXPECT_EQ(r.out, expected.out);
}

struct StackCase {
  const char* name;
  std::vector<std::string> options;
  // The sprite side in pixels that stackedBytes pads to. It has to agree with the options: 16 with
  // --size 16, 32 in the cases that give no size.
  int edge;
  std::vector<Piece> pieces;
};

const auto caseName = [](const auto& info) { return std::string(info.param.name); };

class StackTest : public ScratchFolder, public ::testing::WithParamInterface<StackCase> {};

TEST_P(StackTest, TextIsThatOfTheStackedSheet) {
  const StackCase& c = GetParam();
  std::vector<std::string> args = c.options;
  for (std::size_t p = 0; p < c.pieces.size(); ++p)
    args.push_back(
        write("piece" + std::to_string(p) + ".bmp", pieceBytes(static_cast<int>(p), c.pieces[p])));
  std::vector<std::string> one = c.options;
  one.push_back(write("stacked.bmp", stackedBytes(c.pieces, c.edge)));

  expectSameOutput(args, one);
}

// Heights such as 40, 20, 10 and 5 end in the middle of a sprite, and widths 20, 9 and 40 differ
// from the sprite's, so both kinds of padding are covered. WideAndNarrow16 stacks to 32 + 16 + 64
// = 112 rows, seven sprites.
INSTANTIATE_TEST_SUITE_P(
    OptionsAndLayouts, StackTest,
    ::testing::Values(
        StackCase{"Graphlib", {}, 32, {{32, 64}, {32, 32}, {32, 96}}},
        StackCase{"GraphlibNamedWithSizeLines",
                  {"--name", "ship", "--size-lines", "--comment", "niveau 1"},
                  32,
                  {{32, 32}, {32, 40}, {20, 32}}},
        StackCase{"Genlib", {"--format", "genlib"}, 32, {{32, 64}, {32, 10}}},
        StackCase{"Masked16", {"--size", "16", "--masked"}, 16, {{16, 48}, {16, 16}, {16, 20}}},
        StackCase{
            "Unmasked16PerSprite",
            {"--size", "16", "--sprite-name", "a", "--sprite-name", "b", "--sprite-name", "c"},
            16,
            {{16, 16}, {16, 32}}},
        StackCase{
            "WideAndNarrow16", {"--size", "16", "-j", "4"}, 16, {{40, 32}, {9, 5}, {16, 64}}}),
    caseName);

// Pictures of 16×16 cells for the options that read more than a column of Ky's grays: every
// shade, a near miss of light gray (--snap takes it, and it is warned about), and a cell of
// transparent pixels now and then (--skip-empty). `shades` draws them in other colours.
constexpr std::uint32_t kGrays[] = {kBmpWhite, kBmpLight, kBmpDark, kBmpBlack};
// The same four colours, in the same order, as the --shades list of the cases with greens set;
// they run from light to dark like kGrays, so an index picks the matching shade in either table.
constexpr std::uint32_t kGreens[] = {0xE0F8D0, 0x88C070, 0x346856, 0x081820};
constexpr std::uint32_t kNearLight = 0xBEBEBE;

std::uint32_t cellColour(int p, int x, int y, const std::uint32_t (&shades)[4]) {
  // A whole cell goes transparent where column + 2 × row + p is a multiple of 4. In picture 0,
  // three cells wide and two high, those are cells (0, 0) and (2, 1); in picture 1 of the same
  // size it is cell (1, 1).
  if ((x / 16 + 2 * (y / 16) + p) % 4 == 0) return kBmpRed;
  const unsigned pick = static_cast<unsigned>(x * 5 + y * 3 + p * 7 + (x & y)) % 7;
  // Of the seven picks, 0 to 3 take a shade, 4 the near miss, and 5 and 6 leave the pixel
  // transparent.
  if (pick == 4) return kNearLight;
  return pick < 4 ? shades[pick] : kBmpRed;
}

struct PastedCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<Piece> pieces;  // heights and widths whole cells; as wide as each other to paste
  bool greens = false;
  // Not the pasted picture with the same options but its cells stacked as a column without any
  // grid option: cells along the columns of each picture, those of --frames, without the empty.
  bool asColumn = false;
  // order, frames and skipEmpty tell column() what the options tell the program. They must repeat
  // --order, --frames and --skip-empty of the same case, since nothing derives one from the other;
  // 0 frames means no limit.
  CellOrder order = CellOrder::Rows;
  int frames = 0;
  bool skipEmpty = false;
};

class PastedTest : public ScratchFolder, public ::testing::WithParamInterface<PastedCase> {
 protected:
  std::uint32_t colour(std::size_t p, int x, int y) const {
    return cellColour(static_cast<int>(p), x, y, GetParam().greens ? kGreens : kGrays);
  }
  bool emptyCell(std::size_t p, int cx, int cy) const {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const std::uint32_t c = colour(p, cx * 16 + x, cy * 16 + y);
        // The near miss counts as transparent as well: emptyCell serves column(), and none of the
        // cases compared with a column gives --snap, which would turn that colour into light gray.
        if (c != kBmpRed && c != kNearLight) return false;
      }
    return true;
  }
  // The pieces one under the other.
  std::string pasted() const {
    const std::vector<Piece>& pieces = GetParam().pieces;
    // The sheet takes the first piece's width, and colour is asked for each x below it, so the
    // pieces must all be equally wide.
    return makeBitmap24(
        pieces.front().width,
        [&] {
          int h = 0;
          for (const Piece& piece : pieces) h += piece.height;
          return h;
        }(),
        [&](int x, int y) {
          // y is the lambda's own copy and ends as a row within piece p. With heights 32 and 48,
          // row 40 loses 32 and becomes row 8 of piece 1.
          std::size_t p = 0;
          while (y >= pieces[p].height) y -= pieces[p++].height;
          return colour(p, x, y);
        });
  }
  // Each piece's cells kept, one under the other.
  std::string column() const {
    const PastedCase& c = GetParam();
    struct Cell {
      std::size_t p;
      int x;
      int y;
    };
    std::vector<Cell> cells;
    for (std::size_t p = 0; p < c.pieces.size(); ++p) {
      const int columns = c.pieces[p].width / 16;
      const int rows = c.pieces[p].height / 16;
      for (int n = 0; n < columns * rows; ++n) {
        // n counts cells in the order they are read. With 3 columns and 2 rows, n = 1 is cell (1,
        // 0) along the rows and cell (0, 1) down the columns.
        const int cx = c.order == CellOrder::Rows ? n % columns : n / rows;
        const int cy = c.order == CellOrder::Rows ? n / columns : n % rows;
        // The limit is on n and comes before the test for empty cells, so a skipped cell would
        // still count towards frames. The break ends this picture only; the next starts again at n
        // = 0.
        if (c.frames != 0 && n >= c.frames) break;
        if (c.skipEmpty && emptyCell(p, cx, cy)) continue;
        cells.push_back({p, cx, cy});
      }
    }
    return makeBitmap24(16, static_cast<int>(cells.size()) * 16, [&](int x, int y) {
      // Each kept cell fills 16 rows: y / 16 chooses the cell and y % 16 the row inside it, so row
      // 35 is row 3 of the third cell.
      const Cell& cell = cells[static_cast<std::size_t>(y / 16)];
      return colour(cell.p, cell.x * 16 + x, cell.y * 16 + y % 16);
    });
  }
};

// What each option makes of several pictures is what it makes of the same sprites as one
// picture: the text, the --colours table, the --preview PNG.
TEST_P(PastedTest, SeveralPicturesGiveWhatTheirSpritesGiveAsOne) {
  const PastedCase& c = GetParam();
  // --preview's file comes last; without the options of a grid for the column.
  std::vector<std::string> options;
  // column() has already applied the grid options by hand, so they are left out for its picture;
  // the rest, such as --size and --masked, must stay for the texts to match.
  std::vector<std::string> columnOptions;
  bool preview = false;
  for (std::size_t i = 0; i < c.options.size(); ++i) {
    const std::string& option = c.options[i];
    preview = preview || option == "--preview";
    // In the cases --preview stands alone, without a file, because each run needs its own; the
    // paths are added after the pictures.
    if (option == "--preview") continue;
    options.push_back(option);
    if (option == "--order" || option == "--frames") {
      // The value goes along with its option and the index moves past it; otherwise the next turn
      // would take it for an option of its own and put it in columnOptions. Values of other
      // options, such as 16 after --size, pass through the last branch.
      options.push_back(c.options[++i]);
    } else if (option != "--grid" && option != "--skip-empty") {
      columnOptions.push_back(option);
    }
  }
  std::vector<std::string> several = options;
  for (std::size_t p = 0; p < c.pieces.size(); ++p) {
    several.push_back(write("piece" + std::to_string(p) + ".bmp",
                            makeBitmap24(c.pieces[p].width, c.pieces[p].height,
                                         [&](int x, int y) { return colour(p, x, y); })));
  }
  std::vector<std::string> one = c.asColumn ? columnOptions : options;
  one.push_back(c.asColumn ? write("column.bmp", column()) : write("pasted.bmp", pasted()));
  if (preview) {
    several.push_back("--preview");
    several.push_back(path("several.png"));
    one.push_back("--preview");
    one.push_back(path("one.png"));
  }
  expectSameOutput(several, one);
  if (preview) {
    // Checked first, since two empty previews would also compare equal.
    EXPECT_FALSE(read(path("one.png")).empty());
    EXPECT_EQ(read(path("several.png")), read(path("one.png")));
  }
}

// Equally wide pictures can be pasted: row by row, --grid then meets the cells of the first before
// those of the second. With different widths, --order columns or --frames, one pasted sheet would
// not give the same cells in the same order, so those cases set asColumn.
const std::vector<Piece> kTwo = {{48, 32}, {48, 48}};
const std::vector<Piece> kOtherWidths = {{48, 32}, {32, 48}};

INSTANTIATE_TEST_SUITE_P(
    EachOption, PastedTest,
    ::testing::Values(
        PastedCase{"GridRows", {"--size", "16", "--masked", "--grid"}, kTwo},
        PastedCase{"GridRowsSkipEmpty", {"--size", "16", "--grid", "--skip-empty"}, kTwo},
        PastedCase{"GridRowsAsColumn", {"--size", "16", "--grid"}, kOtherWidths, false, true},
        PastedCase{"GridColumns",
                   {"--size", "16", "--masked", "--grid", "--order", "columns"},
                   kOtherWidths,
                   false,
                   true,
                   CellOrder::Columns},
        PastedCase{"GridColumnsSkipEmpty",
                   {"--size", "16", "--grid", "--order", "columns", "--skip-empty"},
                   kOtherWidths,
                   false,
                   true,
                   CellOrder::Columns,
                   0,
                   true},
        PastedCase{"FramesOfEachPicture",
                   {"--size", "16", "--grid", "--frames", "4"},
                   kOtherWidths,
                   false,
                   true,
                   CellOrder::Rows,
                   4},
        PastedCase{"Shades",
                   {"--size", "16", "--masked", "--shades", "#E0F8D0,#88C070,#346856,#081820"},
                   {{16, 48}, {16, 32}},
                   true},
        PastedCase{"ShadesGrid",
                   {"--size", "16", "--grid", "--shades", "#E0F8D0,#88C070,#346856,#081820"},
                   kTwo,
                   true},
        PastedCase{"Snap", {"--size", "16", "--snap", "4"}, {{16, 48}, {16, 32}}},
        PastedCase{"SnapGrid", {"--size", "16", "--snap", "4", "--grid"}, kTwo},
        PastedCase{"Preview", {"--size", "16", "--preview"}, {{16, 48}, {16, 32}}},
        PastedCase{"PreviewGridSnapped",
                   {"--size", "16", "--grid", "--skip-empty", "--snap", "4", "--preview"},
                   kTwo},
        PastedCase{"Colours", {"--size", "16", "--colours"}, {{16, 48}, {16, 32}}},
        PastedCase{"ColoursGrid", {"--size", "16", "--grid", "--colours"}, kTwo},
        PastedCase{"ColoursShades",
                   {"--size", "16", "--colours", "--shades", "#E0F8D0,#88C070,#346856,#081820"},
                   {{16, 48}, {16, 32}},
                   true}),
    caseName);

using NamesTest = ScratchFolder;

std::string blackSheet(int width, int height) {
  // Black and white are both among Ky's grays and no pixel is transparent, so no sprite is empty
  // and no colour calls for a warning; this lets tests expect an empty standard error.
  return makeBitmap24(width, height, [](int x, int) { return x == 0 ? kBmpBlack : kBmpWhite; });
}

// The label lines of a 16×16 text, in order.
std::vector<std::string> labels(const std::string& text) {
  std::vector<std::string> found;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    // The last line may lack its line end; start then moves past the end of the text and the loop
    // stops.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == ':') found.push_back(line.substr(0, line.size() - 1));
    start = end + 2;
  }
  return found;
}

TEST_F(NamesTest, EachPicturesSpritesAreNamedAfterItsFile) {
  const std::string ships = write("ships.bmp", blackSheet(16, 48));
  const std::string hero = write("hero-2é.bmp", blackSheet(16, 32));
  const std::string digit = write("9lives.bmp", blackSheet(16, 16));
  const ChildResult r =
      runChild(kProgram, {"--size", "16", "--name-from-file", ships, hero, digit});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // Numbers start again at 1 for each file. The stems are made fit for labels: '-' becomes '_',
  // the accented letter leaves no trace, and a leading digit gets '_' in front.
  EXPECT_EQ(labels(r.out), (std::vector<std::string>{"ships1", "ships2", "ships3", "hero_2_1",
                                                     "hero_2_2", "_9lives1"}));
  EXPECT_EQ(r.err, "");
}

TEST_F(NamesTest, EachPicturesCellsAreNamedAfterItsFile) {
  const std::string wide = write("wide.bmp", blackSheet(48, 16));
  const std::string tall = write("tall.bmp", blackSheet(16, 32));
  const ChildResult r = runChild(kProgram, {"--size", "16", "--name-from-file", "--grid", "--snap",
                                            "2", "--preview", path("seen.png"), wide, tall});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(labels(r.out), (std::vector<std::string>{"wide1", "wide2", "wide3", "tall1", "tall2"}));
}

// A number after a stem's last digit is set apart by '_', so that the name says which file and
// which sprite it is; the names are then apart, or told as a clash.
TEST_F(NamesTest, ANumberAfterADigitIsSetApart) {
  struct Picture {
    const char* file;
    int sprites;
  };
  struct Case {
    std::vector<Picture> pictures;
    std::vector<std::string> labels;  // none: a clash
    std::string clash;
  };
  // Builds ship1 to ship11, the labels of an eleven-sprite ship.bmp, followed by the names given.
  const auto shipsThen = [](std::vector<std::string> after) {
    std::vector<std::string> names;
    for (int n = 1; n <= 11; ++n) names.push_back("ship" + std::to_string(n));
    names.insert(names.end(), after.begin(), after.end());
    return names;
  };
  const auto shipsAfter = [&shipsThen](const std::string& first) {
    std::vector<std::string> names = shipsThen({});
    names.insert(names.begin(), first);
    return names;
  };
  // v2.bmp and v2-.bmp are different files, but the '-' at the end does not survive in the stem,
  // so both would label their first sprite v2_1: the one case here that must be refused.
  const Case cases[] = {
      {{{"ships.bmp", 2}}, {"ships1", "ships2"}, ""},
      {{{"sheet16.bmp", 2}}, {"sheet16_1", "sheet16_2"}, ""},
      {{{"9.bmp", 1}}, {"_9_1"}, ""},
      // Once sprite 11 of ship and sprite 1 of ship1 (both ship11).
      {{{"ship.bmp", 11}, {"ship1.bmp", 1}}, shipsThen({"ship1_1"}), ""},
      {{{"ship1.bmp", 1}, {"ship.bmp", 11}}, shipsAfter("ship1_1"), ""},
      {{{"v2.bmp", 1}, {"v2-.bmp", 1}}, {}, "le nom « v2_1 » est aussi celui d'un sprite de "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--size", "16", "--name-from-file"};
    for (const Picture& p : c.pictures)
      args.push_back(write(p.file, blackSheet(16, 16 * p.sprites)));
    const ChildResult r = runChild(kProgram, args);
    if (c.labels.empty()) {
      EXPECT_EQ(r.exitStatus, 1) << c.pictures.front().file;
      EXPECT_NE(r.err.find(c.clash), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.exitStatus, 0) << r.err;
      EXPECT_EQ(labels(r.out), c.labels) << c.pictures.front().file;
      EXPECT_EQ(r.err, "");
    }
    for (const Picture& p : c.pictures) std::filesystem::remove(path(p.file));
  }
}

TEST_F(NamesTest, AClashNamesBothFilesAndWritesNothing) {
  const std::string a = write("ship1.bmp", blackSheet(16, 32));   // ship1_1, ship1_2
  const std::string b = write("ship1-.bmp", blackSheet(16, 16));  // ship1_1 again
  const ChildResult r =
      runChild(kProgram, {"--size", "16", "--name-from-file", a, b, "-o", path("out.s")});
  EXPECT_EQ(r.exitStatus, 1);
  // The message is about the second file given, and names the first as the one that already has
  // the label.
  EXPECT_EQ(r.err, "ky-convert: " + b + ": --name-from-file: le nom « ship1_1 » est aussi celui " +
                       "d'un sprite de " + a + ": renommez l'un des deux fichiers\n");
  EXPECT_FALSE(std::filesystem::exists(path("out.s")));

  // The same file twice clashes with itself; it gets a message of its own, as there are no two
  // files of which to rename one.
  const ChildResult twice = runChild(kProgram, {"--size", "16", "--name-from-file", a, a});
  EXPECT_EQ(twice.exitStatus, 1);
  EXPECT_NE(twice.err.find("donnée deux fois"), std::string::npos) << twice.err;
}

TEST_F(NamesTest, WarningsNameTheirFile) {
  const std::string good = write("good.bmp", blackSheet(16, 32));
  const std::string tall = write("tall.bmp", blackSheet(16, 20));
  const std::string wide = write("wide.bmp", blackSheet(40, 16));
  // Sprites are numbered over the whole stack: 1 and 2 are good's, 3 and 4 tall's (16 rows and 4),
  // 5 wide's. The six names fall on them in order, so d0 is sprite 1, x is 2 and 3, and w is left
  // over.
  const ChildResult r =
      runChild(kProgram, {"--size", "16", "--sprite-name", "d0", "--sprite-name", "x",
                          "--sprite-name", "x", "--sprite-name", "y", "--sprite-name", "z",
                          "--sprite-name", "w", good, tall, wide});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // Per picture its sheet report; the names over the stack (sprites 1 to 5), each about the
  // picture of the first sprite it concerns.
  EXPECT_EQ(r.err,
            "ky-convert: " + tall +
                ": Attention: la hauteur de l'image n'est pas un multiple de 16 pixels: le dernier "
                "sprite "
                "n'a que ses 4 premières lignes, le reste est transparent; donnez à l'image une "
                "hauteur multiple de 16.\n"
                "ky-convert: " +
                wide +
                ": Attention: la largeur de l'image n'est pas 16 pixels: seules les 16 premières "
                "de ses 40 colonnes sont lues; pour des sprites côte à côte, ajoutez --grid.\n" +
                "ky-convert: " + good +
                ": Attention: l'étiquette « d0 » (sprite 1) est un nom réservé de l'assembleur "
                "(registre ou section): sa ligne d'étiquette ne s'assemblera pas.\n"
                "ky-convert: " +
                good +
                ": Attention: l'étiquette « x » est donnée aux sprites 2 et 3: l'assembleur "
                "s'arrêtera sur « Duplicate Symbol ».\n"
                "ky-convert: " +
                wide +
                ": Attention: 1 nom donné par --sprite-name ne sert pas: la planche n'a que 5 "
                "sprites.\n");
}

TEST_F(NamesTest, OnePictureGivesTodaysTextAndMessages) {
  const std::string tall = write("tall.bmp", blackSheet(40, 20));
  const std::vector<std::string> options = {"--size", "16", "--sprite-name", "a b"};
  std::vector<std::string> args = options;
  args.push_back(tall);
  const ChildResult r = runChild(kProgram, args);
  // Warnings leave the exit status at 0. Two are looked for, one on the sheet (40 columns instead
  // of 16) and one on the name with a space, and both must start with the picture's path.
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(r.err.find("ky-convert: " + tall + ": Attention: la largeur"), std::string::npos);
  EXPECT_NE(r.err.find("ky-convert: " + tall + ": Attention: le nom « a b »"), std::string::npos);
}

}  // namespace
}  // namespace ky::test
