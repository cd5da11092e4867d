// A sheet's own four colours, snapping and the preview, through the program: --shades from each
// palette form and back with --reverse, bad palettes refused with their reason, --snap's report,
// and --preview's PNG read back with Ky's own reader.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "picture/formats/picture_format.h"
#include "tests/cli/child_process.h"
#include "tests/cli/scratch_folder.h"
#include "tests/cli/test_bitmap.h"

namespace ky::test {
namespace {

const std::string kProgram = KY_CONVERT_PATH;

// A Game Boy's four greens, lightest to darkest, and Ky's grays in the same roles.
constexpr std::uint32_t kGreens[] = {0xE0F8D0, 0x88C070, 0x346856, 0x081820};
constexpr std::uint32_t kGrays[] = {kBmpWhite, kBmpLight, kBmpDark, kBmpBlack};

// Two 16×16 sprites of every shade and transparent (red), drawn in the given four colours.
std::string sheet(const std::uint32_t (&shades)[4]) {
  return makeBitmap24(16, 32, [&](int x, int y) {
    const int pick = (x * 7 + y * 3 + x * y) % 5;
    return pick == 4 ? kBmpRed : shades[pick];
  });
}

class ColoursTest : public ScratchFolder {};

// Every form of --shades reads the greens as Ky reads its grays; the way back with the same
// --shades draws the greens again (its palette, lightest first, then magenta for transparent),
// and that bitmap reads as the same text.
TEST_F(ColoursTest, ShadesFromEachPaletteFormAndBack) {
  const std::string greens = write("greens.bmp", sheet(kGreens));
  const ChildResult oracle =
      runChild(kProgram, {"--size", "16", "--masked", write("grays.bmp", sheet(kGrays))});
  ASSERT_EQ(oracle.exitStatus, 0) << oracle.err;

  const std::string forms[] = {
      "#E0F8D0,#88C070,#346856,#081820",
      "081820,e0f8d0,346856,88c070",  // any order: lightness decides
      write("gb.gpl",
            "GIMP Palette\nName: Game Boy\nColumns: 4\n#\n224 248 208\tlightest\n"
            "136 192 112 light\n 52 104  86\tdark\n  8  24  32\tdarkest\n"),
      write("gb.pal",
            "JASC-PAL\r\n0100\r\n4\r\n8 24 32\r\n52 104 86\r\n136 192 112\r\n"
            "224 248 208\r\n"),
      write("gb.hex", "e0f8d0\n88c070\n\n346856\n#081820\n"),
      // As editors save them, with a byte-order mark.
      write("bom.gpl", "\xEF\xBB\xBFGIMP Palette\n224 248 208\n136 192 112\n52 104 86\n8 24 32\n"),
      write("bom.hex",
            "\xEF\xBB\xBF"
            "e0f8d0\n88c070\n346856\n081820\n"),
  };
  for (const std::string& shades : forms) {
    SCOPED_TRACE(shades);
    const ChildResult forth =
        runChild(kProgram, {"--size", "16", "--masked", "--shades", shades, greens});
    ASSERT_EQ(forth.exitStatus, 0) << forth.err;
    EXPECT_EQ(forth.out, oracle.out);
    EXPECT_EQ(forth.err, "");

    const std::string text = write("g.s", forth.out);
    const ChildResult back =
        runChild(kProgram, {"--reverse", "--shades", shades, text, "-o", path("back.bmp")});
    ASSERT_EQ(back.exitStatus, 0) << back.err;
    const std::string bitmap = read(path("back.bmp"));
    ASSERT_GT(bitmap.size(), 54u + 20u);
    const auto entry = [&](int i) {
      const auto byte = [&](int k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bitmap[54 + 4 * i + k]));
      };
      return byte(2) << 16 | byte(1) << 8 | byte(0);
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(entry(i), kGreens[i]) << "entry " << i;
    EXPECT_EQ(entry(4), 0xFF00FFu);
    const ChildResult again =
        runChild(kProgram, {"--size", "16", "--masked", "--shades", shades, path("back.bmp")});
    EXPECT_EQ(again.out, forth.out);
  }
  // Without --shades the greens are colours like any other: nothing is visible.
  const ChildResult plain = runChild(kProgram, {"--size", "16", greens});
  EXPECT_NE(plain.err.find("aucun pixel n'est visible"), std::string::npos) << plain.err;
}

// Transparent pixels come back in a colour no shade is in reach of, even at the widest --snap:
// magenta unless a shade is near it, then the next pure colour that none is. Ky's own bitmap
// reads again with no warning.
TEST_F(ColoursTest, ReverseTransparentIsFarFromEveryShade) {
  struct Case {
    std::uint32_t shades[4];  // lightest first
    std::uint32_t transparent;
  };
  const Case cases[] = {
      {{0xE0F8D0, 0x88C070, 0x346856, 0x081820}, 0xFF00FF},
      {{0xFFFFFF, 0x808080, 0xFF00FF, 0x000000}, 0x00FFFF},
      {{0xFFFFFF, 0xF040C0, 0x808080, 0x000000}, 0x00FFFF},  // 15, 64, 63 from magenta
      {{0xFFFF00, 0x00FFFF, 0xFF00FF, 0x000000}, 0xFF0000},
  };
  for (const Case& c : cases) {
    std::string shades;
    for (const std::uint32_t colour : c.shades) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%06X", colour);
      shades += (shades.empty() ? "" : ",") + std::string(hex);
    }
    SCOPED_TRACE(shades);
    const ChildResult forth = runChild(kProgram, {"--size", "16", "--masked", "--shades", shades,
                                                  write("s.bmp", sheet(c.shades))});
    ASSERT_EQ(forth.exitStatus, 0) << forth.err;
    const ChildResult back = runChild(
        kProgram, {"--reverse", "--shades", shades, write("s.s", forth.out), "-o", path("b.bmp")});
    ASSERT_EQ(back.exitStatus, 0) << back.err;
    const std::string bitmap = read(path("b.bmp"));
    ASSERT_GT(bitmap.size(), 54u + 20u);
    std::uint32_t entry = 0;
    for (int k = 2; k >= 0; --k)
      entry =
          entry << 8 | static_cast<unsigned char>(bitmap[54 + 16 + static_cast<std::size_t>(k)]);
    EXPECT_EQ(entry, c.transparent);
    for (const bool snap : {false, true}) {
      std::vector<std::string> args{"--size", "16", "--masked", "--strict", "--shades", shades};
      if (snap) args.insert(args.end(), {"--snap", "64"});
      args.push_back(path("b.bmp"));
      const ChildResult again = runChild(kProgram, args);
      EXPECT_EQ(again.exitStatus, 0) << again.err;
      EXPECT_EQ(again.err, "");
      EXPECT_EQ(again.out, forth.out);
    }
  }
}

// A palette that does not give four colours Ky can order is a usage error saying why.
TEST_F(ColoursTest, BadPalettesAreRefusedWithTheirReason) {
  struct Case {
    std::string shades;
    std::string reason;
  };
  const Case cases[] = {
      {"FFFFFF,C0C0C0,808080",
       "--shades: 3 couleurs données, il en faut exactement 4 (blanc, "
       "gris clair, gris foncé, noir)"},
      {"FFFFFF,C0C0C0,808080,000000,FF0000", "--shades: 5 couleurs données, il en faut"},
      {"FFFFFF,C0C0C0,80808,000000", "--shades: couleur invalide « 80808 » (#RRGGBB ou RRGGBB"},
      {"FFFFFF,,808080,000000", "--shades: couleur invalide «  »"},
      {"FFFFFF,C0C0C0,C0C0C0,000000",
       "--shades: #C0C0C0 est deux fois parmi les couleurs données: il en faut quatre"},
      // 299·R + 587·G + 114·B is 17,610 for both.
      {"FFFFFF,001E00,0C007B,000000", "--shades: #001E00 et #0C007B ont la même clarté (luma"},
      {write("nohead.gpl", "224 248 208\n136 192 112\n52 104 86\n8 24 32\n"),
       "n'est pas une palette GIMP: sa première ligne n'est pas « GIMP Palette »"},
      {write("three.gpl", "GIMP Palette\n255 255 255\n128 128 128\n0 0 0\n"),
       "--shades: 3 couleurs dans « " + path("three.gpl") + " », il en faut exactement 4"},
      {write("big.gpl", "GIMP Palette\n255 255 256\n"),
       "« " + path("big.gpl") + " », ligne 2: couleur illisible « 255 255 256 »"},
      {write("short.pal", "JASC-PAL\n0100\n4\n255 255 255\n128 128 128\n0 0 0\n"),
       "annonce « 4 » couleurs mais en contient 3"},
      {write("riff.pal", std::string("RIFF\x10\0\0\0PAL data", 16)), "n'est pas une palette JASC"},
      {write("bad.hex", "ffffff\nGGGGGG\n808080\n000000\n"),
       "ligne 2: couleur illisible « GGGGGG »"},
      {path("missing.hex"), "« " + path("missing.hex") + " »: "},
      {write("nul.hex", std::string("ffffff\nc0c0c0\n80\0"
                                    "8080\n000000\n",
                                    30)),
       "« " + path("nul.hex") + " », ligne 3: octet nul"},
      // What a terminal would run is shown, not sent.
      {write("esc.hex", "ffffff\n\x1B]0;pwned\x07\x1B[2J\n808080\n000000\n"),
       "ligne 2: couleur illisible « \\x1B]0;pwned\\x07\\x1B[2J »"},
  };
  const std::string picture = write("s.bmp", sheet(kGrays));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shades);
    for (const bool reverse : {false, true}) {
      const ChildResult run = reverse
                                  ? runChild(kProgram, {"--reverse", "--shades", c.shades, "x.s"})
                                  : runChild(kProgram, {"--shades", c.shades, picture});
      EXPECT_EQ(run.exitStatus, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err.rfind("ky-convert: ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(" (voir ky-convert --help)\n"), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
  }
}

// --snap 2: a colour 2 from light gray is light gray and said so in one line that --strict lets
// pass; 3 from it stays a near miss; 224, 31 from white and 32 from light gray, is in reach of
// both with --snap 32 and stays transparent with a warning.
TEST_F(ColoursTest, SnapTakesAndReportsColoursInReachOfOneShade) {
  const auto column = [](std::uint32_t odd) {
    return makeBitmap24(16, 16, [odd](int x, int) { return x % 2 == 1 ? odd : kBmpBlack; });
  };
  const std::string near2 = write("n2.bmp", column(0xC2C2C2));
  const ChildResult snapped =
      runChild(kProgram, {"--size", "16", "--snap", "2", "--strict", near2});
  ASSERT_EQ(snapped.exitStatus, 0) << snapped.err;
  EXPECT_EQ(snapped.err, "ky-convert: " + near2 +
                             ": 128 pixels de couleur 194,194,194 lus en gris clair 192,192,192 "
                             "(--snap 2)\n");
  const ChildResult exact =
      runChild(kProgram, {"--size", "16", write("ex.bmp", column(kBmpLight))});
  EXPECT_EQ(snapped.out, exact.out);

  const std::string near3 = write("n3.bmp", column(0xC3C3C3));
  const ChildResult missed = runChild(kProgram, {"--size", "16", "--snap", "2", near3});
  const ChildResult unsnapped = runChild(kProgram, {"--size", "16", near3});
  EXPECT_EQ(missed.out, unsnapped.out);
  EXPECT_EQ(missed.err, unsnapped.err);
  EXPECT_NE(missed.err.find("proche du gris clair"), std::string::npos) << missed.err;

  const std::string between = write("b.bmp", column(0xE0E0E0));
  const ChildResult two = runChild(kProgram, {"--size", "16", "--snap", "32", between});
  ASSERT_EQ(two.exitStatus, 0) << two.err;
  EXPECT_EQ(two.out, unsnapped.out);  // black columns only, as with a colour far from all
  EXPECT_EQ(two.err, "ky-convert: " + between +
                         ": Attention: 128 pixels de couleur 224,224,224, à 32 près du blanc "
                         "255,255,255 et du gris clair 192,192,192, sont transparents (premier: "
                         "x 1, y 0, sprite 1); redessinez-les dans l'une des teintes ou réduisez "
                         "--snap.\n");
  EXPECT_EQ(runChild(kProgram, {"--size", "16", "--snap", "32", "--strict", between}).exitStatus,
            1);
  EXPECT_EQ(runChild(kProgram, {"--snap", "65", between}).exitStatus, 2);
  EXPECT_EQ(runChild(kProgram, {"--snap", "0", between}).exitStatus, 2);
  EXPECT_EQ(runChild(kProgram, {"--reverse", "--snap", "2", "x.s"}).exitStatus, 2);
}

// The preview of a 16×16 sheet of two sprites with shades, a far colour, a near miss and a
// snapped colour, 2× and read back with Ky's own reader: the pixels as read, transparent ones a
// checkerboard, the near miss marked, the gap and nothing else without alpha.
TEST_F(ColoursTest, PreviewShowsTheSpritesAsRead) {
  constexpr std::uint32_t kSnapped = 0xC1C1C1;  // 1 from light gray: --snap 1 takes it
  constexpr std::uint32_t kNear = 0x7A8080;     // 6 from dark gray: a near miss
  const auto colour = [](int x, int y) -> std::uint32_t {
    constexpr std::uint32_t kPattern[] = {kBmpWhite, kBmpLight, kBmpDark, kBmpBlack,
                                          kBmpRed,   kSnapped,  kNear};
    return kPattern[static_cast<std::size_t>((x + 2 * y) % 7)];
  };
  const std::string picture = write("s.bmp", makeBitmap24(16, 32, colour));
  const std::string png = path("preview.png");
  const ChildResult run = runChild(
      kProgram, {"--size", "16", "--snap", "1", "--preview", png, "--preview-scale", "2", picture});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, runChild(kProgram, {"--size", "16", "--snap", "1", picture}).out);

  const std::string bytes = read(png);
  const Picture shown =
      decodePicture(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                    DecodeOptions{.columns = INT_MAX});
  ASSERT_EQ(shown.width(), 2 * 32 + 1);
  ASSERT_EQ(shown.height(), 32);
  ASSERT_FALSE(shown.hasExactColours());
  const auto expected = [&](int px, int py) -> std::uint32_t {
    if (px == 32) return 0;  // the gap
    const int sprite = px / 33;
    const int sx = (px % 33) / 2;
    const int sy = py / 2;
    const std::uint32_t c = colour(sx, sprite * 16 + sy);
    std::uint32_t rgb = c == kSnapped ? kBmpLight : c;
    if (c == kNear) rgb = 0xFF0000;
    if (c == kBmpRed) rgb = (sx + sy) % 2 == 0 ? 0xF2F4F7 : 0xD9DEE6;
    return 0xFF000000u | rgb;
  };
  int wrong = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const std::uint32_t got = shown.argbPalette()[shown.row(y)[x]];
      if (got != expected(x, y) && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " instead of "
                      << expected(x, y);
    }
  }
  EXPECT_EQ(wrong, 0);

  // A failed preview leaves nothing and writes no text; usage errors for what does not fit.
  const ChildResult nowhere =
      runChild(kProgram, {"--size", "16", "--preview", path("no/such/folder/p.png"), picture});
  EXPECT_EQ(nowhere.exitStatus, 1);
  EXPECT_EQ(nowhere.out, "");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--preview-scale", "2", picture},
        {"--preview", png, "--preview-scale", "17", picture},
        {"--preview", png, "--colours", picture},
        {"--preview", "-", picture},
        {"--preview", png, "-o", png, picture},
        {"--reverse", "--preview", png, "x.s"}}) {
    const ChildResult refused = runChild(kProgram, args);
    EXPECT_EQ(refused.exitStatus, 2) << args.front() << ": " << refused.err;
  }
}

}  // namespace
}  // namespace ky::test
