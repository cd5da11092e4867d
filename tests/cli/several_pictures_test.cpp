// Several pictures in one run: the text is that of the same pictures stacked into one sheet, each
// starting on a new sprite; names from the files; warnings about their own file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/cli/scratch_folder.h"
#include "tests/cli/test_bitmap.h"

namespace ky::test {
namespace {

// The build must define KY_CONVERT_PATH; the tests here run that program as a child process.
const std::string kProgram = KY_CONVERT_PATH;

// A picture of pattern p: every shade somewhere, a different place per picture and row.
std::uint32_t shade(int p, int x, int y) {
  constexpr std::uint32_t kShades[] = {kBmpBlack, kBmpWhite, kBmpLight, kBmpDark, kBmpRed};
  return kShades[static_cast<unsigned>(x * 7 + y * 3 + p * 5 + (x ^ y)) % 5];
}

// Size in pixels, which need not be a multiple of the sprite edge.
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
  // first[p] is the sheet row where piece p starts. Heights 32, 40 and 32 with edge 32 give starts
  // 0, 32 and 96 and a total of 128.
  int width = 0;
  std::vector<int> first;
  int height = 0;
  for (const Piece& piece : pieces) {
    width = std::max(width, piece.width);
    first.push_back(height);
    // Rounds up to whole sprites: 40 rows with edge 32 become 64. The lower bound of 1 gives even
    // an empty piece one sprite.
    height += std::max(1, (piece.height + edge - 1) / edge) * edge;
  }
  return makeBitmap24(width, height, [&](int x, int y) {
    // Finds the last piece that starts at or above row y; with the starts 0, 32 and 96, row 95
    // belongs to piece 1 and row 96 to piece 2.
    std::size_t p = 0;
    while (p + 1 < pieces.size() && y >= first[p + 1]) ++p;
    const int row = y - first[p];
    // Right of a narrow piece or below a short one lies padding, drawn in the colour that stands
    // for transparent.
    if (x >= pieces[p].width || row >= pieces[p].height) return kBmpRed;
    return shade(static_cast<int>(p), x, row);
  });
}

// edge has to agree with the size the options select: the program sees only the options, while
// stackedBytes pads by edge.
struct StackCase {
  const char* name;
  std::vector<std::string> options;
  int edge;
  std::vector<Piece> pieces;
};

// Test names may hold only letters, digits and underscores, so the case names are written that
// way.
const auto caseName = [](const auto& info) { return std::string(info.param.name); };

class StackTest : public ScratchFolder, public ::testing::WithParamInterface<StackCase> {};

TEST_P(StackTest, TextIsThatOfTheStackedSheet) {
  const StackCase& c = GetParam();
  std::vector<std::string> args = c.options;
  for (std::size_t p = 0; p < c.pieces.size(); ++p)
    args.push_back(
        write("piece" + std::to_string(p) + ".bmp", pieceBytes(static_cast<int>(p), c.pieces[p])));
  // The reference run gets the same options with the single stacked sheet in place of the pieces.
  std::vector<std::string> one = c.options;
  one.push_back(write("stacked.bmp", stackedBytes(c.pieces, c.edge)));

  const ChildResult several = runChild(kProgram, args);
  const ChildResult stacked = runChild(kProgram, one);
  // The reference must succeed first, or the comparison would say nothing about the run with
  // several pictures.
  ASSERT_EQ(stacked.exitStatus, 0) << stacked.err;
  EXPECT_EQ(several.exitStatus, 0) << several.err;
  EXPECT_FALSE(several.out.empty());
  EXPECT_EQ(several.out, stacked.out);
}

// Heights such as 40, 10 and 5 force padding below, widths 20 and 9 padding at the side. In
// Unmasked16PerSprite the names run on across pictures: a goes to the first, b and c to the two
// sprites of the second.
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

using NamesTest = ScratchFolder;

// Only the leftmost column is black; the rest is white.
std::string blackSheet(int width, int height) {
  return makeBitmap24(width, height, [](int x, int) { return x == 0 ? kBmpBlack : kBmpWhite; });
}

// The label lines of a 16×16 text, in order.
std::vector<std::string> labels(const std::string& text) {
  std::vector<std::string> found;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    // A last line without a line ending runs to the end of the text; start then moves past the end
    // and the loop stops.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // A label line is recognised by its final colon, which is dropped from the name.
    if (!line.empty() && line.back() == ':') found.push_back(line.substr(0, line.size() - 1));
    start = end + 2;
  }
  return found;
}

// Numbering restarts with each file, 48 rows giving three sprites. The hyphen and the two-byte é
// each become one underscore, so "hero-2é" yields hero_2_1, and a name starting with a digit gets
// an underscore in front.
TEST_F(NamesTest, EachPicturesSpritesAreNamedAfterItsFile) {
  const std::string ships = write("ships.bmp", blackSheet(16, 48));
  const std::string hero = write("hero-2é.bmp", blackSheet(16, 32));
  const std::string digit = write("9lives.bmp", blackSheet(16, 16));
  const ChildResult r =
      runChild(kProgram, {"--size", "16", "--name-from-file", ships, hero, digit});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(labels(r.out), (std::vector<std::string>{"ships1", "ships2", "ships3", "hero_2_1",
                                                     "hero_2_2", "_9lives1"}));
  EXPECT_EQ(r.err, "");
}

// The number follows the file's name with no separator, so "ship" with 11 and "ship1" with 1 give
// the same label. The error is reported on the later file and mentions the earlier one.
TEST_F(NamesTest, AClashNamesBothFilesAndWritesNothing) {
  const std::string a = write("ship.bmp", blackSheet(16, 16 * 11));  // ship1 … ship11
  const std::string b = write("ship1.bmp", blackSheet(16, 16));      // ship11 again
  const ChildResult r =
      runChild(kProgram, {"--size", "16", "--name-from-file", a, b, "-o", path("out.s")});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "ky-convert: " + b + ": --name-from-file: le nom « ship11 » est aussi celui " +
                       "d'un sprite de " + a + ": renommez l'un des deux fichiers\n");
  EXPECT_FALSE(std::filesystem::exists(path("out.s")));

  // The same path given twice gets a message of its own instead of the clash between two files.
  const ChildResult twice = runChild(kProgram, {"--size", "16", "--name-from-file", a, a});
  EXPECT_EQ(twice.exitStatus, 1);
  EXPECT_NE(twice.err.find("donnée deux fois"), std::string::npos) << twice.err;
}

TEST_F(NamesTest, WarningsNameTheirFile) {
  const std::string good = write("good.bmp", blackSheet(16, 32));
  const std::string tall = write("tall.bmp", blackSheet(16, 20));
  const std::string wide = write("wide.bmp", blackSheet(40, 16));
  // The sheets hold 2, 2 and 1 sprites, the 20 rows of tall.bmp counting as two. Of the six names,
  // d0 and the first x fall on good.bmp, the second x and y on tall.bmp and z on wide.bmp, which
  // leaves w unused. The x clash is reported on good.bmp, where sprite 2 lies.
  const ChildResult r =
      runChild(kProgram, {"--size", "16", "--sprite-name", "d0", "--sprite-name", "x",
                          "--sprite-name", "x", "--sprite-name", "y", "--sprite-name", "z",
                          "--sprite-name", "w", good, tall, wide});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // Per picture its sheet report; the names over the stack (sprites 1 to 5), each about the
  // picture of the first sprite it concerns.
  EXPECT_EQ(r.err,
            "ky-convert: " + tall +
                ": Attention: la hauteur de l'image n'est pas un multiple de 16 pixels.\n"
                "ky-convert: " +
                wide + ": Attention: la largeur de l'image n'est pas 16 pixels.\n" +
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
  // Warnings do not make the run fail. They are searched for one by one, since a height of 20 can
  // add a warning of its own.
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(r.err.find("ky-convert: " + tall + ": Attention: la largeur"), std::string::npos);
  EXPECT_NE(r.err.find("ky-convert: " + tall + ": Attention: le nom « a b »"), std::string::npos);
}

}  // namespace
}  // namespace ky::test
