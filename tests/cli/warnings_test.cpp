// ky-convert's warnings about colours that leave sprites empty and names that break the text: each
// case against the same sheet without them, whose text must come out byte for byte the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/cli/strict_form.h"
#include "tests/picture/bmp_fixture.h"

namespace ky::test {
namespace {

const std::string kProgram = KY_CONVERT_PATH;
const std::string kPrefix = "ky-convert: entrée standard: ";
constexpr std::uint32_t kMagenta = 0xFFFF00FF;

struct Dot {
  int x;
  int y;
  std::uint32_t argb;
};

// 16×48, three 16×16 sprites on magenta, each with a black pixel at its top left, plus the dots.
// With translucent dots the file is 32 bits with an alpha mask, else 24 bits.
std::string sheet(const std::vector<Dot>& dots, bool marked = true) {
  TestImage image;
  image.width = 16;
  image.height = 48;
  image.argb.assign(16 * 48, kMagenta);
  if (marked) {
    for (int top = 0; top < 48; top += 16)
      image.argb[static_cast<std::size_t>(top * 16)] = kArgbBlack;
  }
  BmpSpec shape;
  for (const Dot& d : dots) {
    image.argb[static_cast<std::size_t>(d.y * 16 + d.x)] = d.argb;
    if ((d.argb >> 24) != 0xFF) {
      shape.header = BmpHeader::V5;
      shape.bitsPerPixel = 32;
      shape.compression = BmpCompression::Bitfields;
      shape.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    }
  }
  const std::vector<std::uint8_t> bytes = makeBmp(image, shape);
  return {bytes.begin(), bytes.end()};
}

// The same dots in a colour that says nothing.
std::vector<Dot> silenced(std::vector<Dot> dots) {
  for (Dot& d : dots) d.argb = kMagenta;
  return dots;
}

std::string prefixed(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += kPrefix + line + "\n";
  return out;
}

ChildResult convert(const std::string& bitmap, std::vector<std::string> args) {
  args.insert(args.end(), {"--size", "16", "-"});
  ChildOptions options;
  options.input = bitmap;
  return runChild(kProgram, args, options);
}

struct ColourCase {
  const char* name;
  std::vector<Dot> dots;
  std::vector<std::string> warnings;  // without the prefix; empty: silent
};

void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << c.name;
}

class ColourWarningTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourWarningTest, WarnsOnStandardErrorAndWritesTheSameText) {
  const ColourCase& c = GetParam();
  const ChildResult plain = convert(sheet(silenced(c.dots)), {"--masked"});
  ASSERT_EQ(plain.exitStatus, 0);
  ASSERT_EQ(plain.err, "");
  const ChildResult r = convert(sheet(c.dots), {"--masked"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.err, prefixed(c.warnings));
  EXPECT_EQ(r.out, plain.out);

  const ChildResult strict = convert(sheet(c.dots), {"--masked", "--strict"});
  EXPECT_EQ(strict.exitStatus, c.warnings.empty() ? 0 : 1);
  EXPECT_EQ(strict.err, strictForm(r.err));
  EXPECT_EQ(strict.out, c.warnings.empty() ? plain.out : "");
}

INSTANTIATE_TEST_SUITE_P(
    Colours, ColourWarningTest,
    ::testing::Values(
        ColourCase{"NearWhite",
                   {{2, 1, 0xFFE7FFFF}},
                   {"Attention: 1 pixel de couleur 231,255,255, proche du blanc 255,255,255, est "
                    "transparent (x 2, y 1, sprite 1); repeignez-le en blanc exact."}},
        ColourCase{"NearLightGray",
                   {{3, 17, 0xFFBEBEBE}, {4, 17, 0xFFBEBEBE}, {3, 40, 0xFFBEBEBE}},
                   {"Attention: 3 pixels de couleur 190,190,190, proche du gris clair 192,192,192, "
                    "sont transparents (premier: x 3, y 17, sprite 2); repeignez-les en gris clair "
                    "exact."}},
        ColourCase{"NearDarkGray",
                   {{5, 33, 0xFF689880}},
                   {"Attention: 1 pixel de couleur 104,152,128, proche du gris foncé 128,128,128, "
                    "est transparent (x 5, y 33, sprite 3); repeignez-le en gris foncé exact."}},
        ColourCase{"NearBlack",
                   {{15, 47, 0xFF180018}},
                   {"Attention: 1 pixel de couleur 24,0,24, proche du noir 0,0,0, est transparent "
                    "(x 15, y 47, sprite 3); repeignez-le en noir exact."}},
        ColourCase{"MostPixelsFirst",
                   {{9, 9, 0xFF000001}, {1, 20, 0xFFFFFFFE}, {2, 20, 0xFFFFFFFE}},
                   {"Attention: 2 pixels de couleur 255,255,254, proche du blanc 255,255,255, sont "
                    "transparents (premier: x 1, y 20, sprite 2); repeignez-les en blanc exact.",
                    "Attention: 1 pixel de couleur 0,0,1, proche du noir 0,0,0, est transparent "
                    "(x 9, y 9, sprite 1); repeignez-le en noir exact."}},
        ColourCase{"Distance25IsSilent",
                   {{1, 1, 0xFFE6FFFF}, {2, 1, 0xFFA7C0C0}, {3, 1, 0xFF809980}, {4, 1, 0xFF190000}},
                   {}},
        ColourCase{"FarColoursAreSilent",
                   {{1, 1, 0xFFFF0000}, {2, 1, 0xFF00FF00}, {3, 1, 0xFF646464}, {4, 1, 0xFF0000FF}},
                   {}},
        ColourCase{"Alpha128",
                   {{1, 1, 0x80C0C0C0}},
                   {"Attention: 1 pixel gris clair 192,192,192 d'opacité 128 sur 255 est "
                    "transparent (x 1, y 1, sprite 1); rendez-le opaque."}},
        ColourCase{"Alpha254",
                   {{6, 30, 0xFE000000}, {7, 30, 0xFE000000}},
                   {"Attention: 2 pixels noir 0,0,0 d'opacité 254 sur 255 sont transparents "
                    "(premier: x 6, y 30, sprite 2); rendez-les opaques."}},
        ColourCase{"Alpha0IsSilent", {{1, 1, 0x00C0C0C0}, {2, 1, 0x00000000}}, {}}));

// The 16×16 unmasked text of sheet(): a label line, then the black pixel's row and 15 empty rows.
std::string text16(const std::vector<std::string>& labels, bool marked = true) {
  const std::string zero = " dc.w\t%0000000000000000,%0000000000000000\r\n";
  std::string out;
  for (const std::string& label : labels) {
    out += label + ":\r\n";
    out += marked ? " dc.w\t%1000000000000000,%1000000000000000\r\n" : zero;
    for (int row = 1; row < 16; ++row) out += zero;
  }
  return out;
}

TEST(SheetWarningTest, NothingVisibleIsWarnedAOneBlankSpriteIsNot) {
  const ChildResult blank = convert(sheet({}, false), {});
  EXPECT_EQ(blank.exitStatus, 0);
  EXPECT_EQ(blank.err, prefixed({"Attention: aucun pixel n'est visible (blanc, gris clair, gris "
                                 "foncé ou noir exacts): tous les sprites sont vides; peignez-les "
                                 "dans ces quatre teintes."}));
  EXPECT_EQ(blank.out, text16({"sprite1", "sprite2", "sprite3"}, false));
  const ChildResult strict = convert(sheet({}, false), {"--strict"});
  EXPECT_EQ(strict.exitStatus, 1);
  EXPECT_EQ(strict.err, strictForm(blank.err));
  EXPECT_EQ(strict.out, "");
  // Sprites 2 and 3 blank, sprite 1 not: silent.
  const ChildResult partly = convert(sheet({{0, 16, kMagenta}, {0, 32, kMagenta}}), {"--strict"});
  EXPECT_EQ(partly.exitStatus, 0);
  EXPECT_EQ(partly.err, "");
}

// --colours: every colour of the columns read, most pixels first, instead of the text.
TEST(ColourTableTest, ListsTheColoursInsteadOfConverting) {
  const std::string bitmap = sheet({{3, 17, 0xFFBEBEBE},
                                    {4, 17, 0xFFBEBEBE},
                                    {5, 2, 0x80C0C0C0},
                                    {6, 2, 0x00C0C0C0},
                                    {7, 40, 0xFFFFFFFF}});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--colours"}, {"--colours", "--strict", "--masked", "-o", "-"}}) {
    const ChildResult r = convert(bitmap, args);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "couleur                    pixels  classe        proche de   premier pixel\n"
              "255,0,255                     760  transparent               x 1, y 0, sprite 1\n"
              "0,0,0                           3  noir                      x 0, y 0, sprite 1\n"
              "190,190,190                     2  proche        gris clair  x 3, y 17, sprite 2\n"
              "192,192,192 alpha 128           1  non opaque    gris clair  x 5, y 2, sprite 1\n"
              "aucune (alpha 0)                1  sans couleur              x 6, y 2, sprite 1\n"
              "255,255,255                     1  blanc                     x 7, y 40, sprite 3\n");
  }
}

struct NameCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> labels;  // of the text, as today
  std::vector<std::string> warnings;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class NameWarningTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameWarningTest, WarnsAndWritesTheNamesAsGiven) {
  const NameCase& c = GetParam();
  const ChildResult r = convert(sheet({}), c.args);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.err, prefixed(c.warnings));
  EXPECT_EQ(r.out, text16(c.labels));
  std::vector<std::string> strictArgs = c.args;
  strictArgs.push_back("--strict");
  const ChildResult strict = convert(sheet({}), strictArgs);
  EXPECT_EQ(strict.exitStatus, c.warnings.empty() ? 0 : 1);
  EXPECT_EQ(strict.err, strictForm(r.err));
}

const std::string kDuplicate = ": l'assembleur s'arrêtera sur « Duplicate Symbol ».";
const std::string kBreaks = ": sa ligne d'étiquette ne s'assemblera pas.";
const std::string kReserved = " est un nom réservé de l'assembleur (registre ou section)" + kBreaks;

INSTANTIATE_TEST_SUITE_P(
    Names, NameWarningTest,
    ::testing::Values(
        NameCase{"FineNamesAreSilent",
                 {"--sprite-name", "a", "--sprite-name", "b_2", "--name", "s"},
                 {"a", "b_2", "s3"},
                 {}},
        NameCase{"NamesPastTheLastSprite",
                 {"--sprite-name", "a", "--sprite-name", "b", "--sprite-name", "c", "--sprite-name",
                  "d", "--sprite-name", "e"},
                 {"a", "b", "c"},
                 {"Attention: 2 noms donnés par --sprite-name ne servent pas: la planche n'a que 3 "
                  "sprites."}},
        NameCase{"SpaceInTheGeneralName",
                 {"--name", "my ship"},
                 {"my ship1", "my ship2", "my ship3"},
                 {"Attention: le nom « my ship » (sprites 1 à 3) contient une espace: ses lignes "
                  "d'étiquette ne s'assembleront pas."}},
        NameCase{"SeparatorsInSpriteNames",
                 {"--sprite-name", "a;b", "--sprite-name", "c,d", "--sprite-name", "e:f"},
                 {"a;b", "c,d", "e:f"},
                 {"Attention: le nom « a;b » (sprite 1) contient un point-virgule" + kBreaks,
                  "Attention: le nom « c,d » (sprite 2) contient une virgule" + kBreaks,
                  "Attention: le nom « e:f » (sprite 3) contient un deux-points" + kBreaks}},
        NameCase{"Quotes",
                 {"--sprite-name", "it's", "--sprite-name", "\"q\""},
                 {"it's", "\"q\"", "sprite3"},
                 {"Attention: le nom « it's » (sprite 1) contient une apostrophe" + kBreaks,
                  "Attention: le nom « \"q\" » (sprite 2) contient un guillemet" + kBreaks}},
        NameCase{"RepeatedName",
                 {"--sprite-name", "hero", "--sprite-name", "x", "--sprite-name", "hero"},
                 {"hero", "x", "hero"},
                 {"Attention: l'étiquette « hero » est donnée aux sprites 1 et 3" + kDuplicate}},
        NameCase{"GivenNameMeetsTheNumbering",
                 {"--name", "ship", "--sprite-name", "ship3"},
                 {"ship3", "ship2", "ship3"},
                 {"Attention: l'étiquette « ship3 » est donnée aux sprites 1 et 3" + kDuplicate}},
        NameCase{"GeneralNameNumberedIntoRegisters",
                 {"--name", "a"},
                 {"a1", "a2", "a3"},
                 {"Attention: l'étiquette « a1 » (sprite 1)" + kReserved,
                  "Attention: l'étiquette « a2 » (sprite 2)" + kReserved,
                  "Attention: l'étiquette « a3 » (sprite 3)" + kReserved}},
        NameCase{"NamesTheAssemblerRefuses",
                 {"--sprite-name", "d0", "--sprite-name", "1abc", "--sprite-name", "a-b"},
                 {"d0", "1abc", "a-b"},
                 {"Attention: l'étiquette « d0 » (sprite 1)" + kReserved,
                  "Attention: le nom « 1abc » (sprite 2) commence par un chiffre" + kBreaks,
                  "Attention: le nom « a-b » (sprite 3) contient le caractère « - »" + kBreaks}}));

}  // namespace
}  // namespace ky::test
