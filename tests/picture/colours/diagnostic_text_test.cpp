#include "picture/colours/diagnostic_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ky {
namespace {

using Lines = std::vector<std::string>;

ColourCensus visible(std::vector<ColourCount> colours) {
  return {std::move(colours), true};
}

TEST(DiagnosticText, OneLinePerColourWorthAWarning) {
  const ColourCensus census = visible({
      {0xFFFF00FF, 5000, 0, 0, 1},  // far: nothing
      {0xFFBEBEBE, 812, 3, 17, 2},  // near light gray
      {0xFFC0C0C0, 300, 1, 0, 1},   // a shade: nothing
      {0x80C0C0C0, 40, 0, 33, 3},   // translucent light gray
      {0x00000000, 9, 2, 2, 1},     // no colour: nothing
      {0xFFFFFFFE, 1, 15, 0, 1},    // near white, once
      {0xFE000000, 1, 7, 64, 5},    // black at 254, once
  });
  EXPECT_EQ(
      colourWarnings(census),
      (Lines{"Attention: 812 pixels de couleur 190,190,190, proche du gris clair 192,192,192, "
             "sont transparents (premier: x 3, y 17, sprite 2); repeignez-les en gris clair exact.",
             "Attention: 40 pixels gris clair 192,192,192 d'opacité 128 sur 255 sont "
             "transparents (premier: x 0, y 33, sprite 3); rendez-les opaques.",
             "Attention: 1 pixel de couleur 255,255,254, proche du blanc 255,255,255, est "
             "transparent (x 15, y 0, sprite 1); repeignez-le en blanc exact.",
             "Attention: 1 pixel noir 0,0,0 d'opacité 254 sur 255 est transparent (x 7, y 64, "
             "sprite 5); rendez-le opaque."}));
  EXPECT_EQ(
      colourWarnings(visible({{0xFF8A8A8A, 2, 0, 0, 1}})),
      Lines{"Attention: 2 pixels de couleur 138,138,138, proche du gris foncé 128,128,128, "
            "sont transparents (premier: x 0, y 0, sprite 1); repeignez-les en gris foncé exact."});
  EXPECT_EQ(colourWarnings(visible({{0xFFFF00FF, 5000, 0, 0, 1}})), Lines{});
}

TEST(DiagnosticText, NothingVisibleComesFirst) {
  const Lines lines = colourWarnings({{{0xFF101010, 3, 0, 0, 1}}, false});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "Attention: aucun pixel n'est visible (blanc, gris clair, gris foncé ou noir exacts): "
            "tous les sprites sont vides; peignez-les dans ces quatre teintes.");
  EXPECT_EQ(colourWarnings({{}, false}), Lines{lines[0]});

  // With the user's shades, the line names them and not Ky's grays.
  ColourMatching greens;
  greens.shades.rgb = {0xE0F8D0, 0x88C070, 0x346856, 0x081820};
  EXPECT_EQ(
      colourWarnings({{}, false}, greens),
      Lines{"Attention: aucun pixel n'est visible (blanc 224,248,208, gris clair 136,192,112, "
            "gris foncé 52,104,86 ou noir 8,24,32 exacts, les teintes de --shades): tous les "
            "sprites sont vides; peignez-les dans ces quatre teintes ou donnez à --shades "
            "celles de l'image."});
}

TEST(DiagnosticText, TenColourLinesThenTheRest) {
  for (const int colours : {10, 11, 13}) {
    ColourCensus census;
    census.anyVisible = true;
    for (int i = 0; i < colours; ++i)
      census.colours.push_back({0xFFC0C0C1u + static_cast<std::uint32_t>(i), 100 - i, i, 0, 1});
    const Lines lines = colourWarnings(census);
    ASSERT_EQ(lines.size(), colours > 10 ? 11u : 10u) << colours;
    EXPECT_NE(lines[9].find("192,192,202"), std::string::npos) << lines[9];
    if (colours == 11) {
      EXPECT_EQ(lines[10],
                "Attention: 1 autre couleur de ce genre (90 pixels) est aussi transparente; "
                "repeignez-la en teinte exacte et opaque.");
    }
    if (colours == 13) {
      EXPECT_EQ(lines[10],
                "Attention: 3 autres couleurs de ce genre (267 pixels) sont aussi transparentes; "
                "repeignez-les en teintes exactes et opaques.");
    }
  }
}

TEST(DiagnosticText, NameWarnings) {
  SpriteNameCheck check;
  check.unusedNames = 2;
  check.badNames = {{"a b", ' ', 2, 2},    {"x;y", ';', 1, 1},   {"n,", ',', 3, 3},
                    {"c:", ':', 4, 4},     {"it's", '\'', 5, 5}, {"\"q\"", '"', 6, 6},
                    {"my ship", ' ', 3, 9}};
  check.duplicates = {{"hero", {1, 3}}, {"s", {2, 4, 6}}, {"t", {1, 2, 3, 4, 5, 6, 7, 8}}};
  EXPECT_EQ(
      nameWarnings(check, 3),
      (Lines{"Attention: 2 noms donnés par --sprite-name ne servent pas: la planche n'a que 3 "
             "sprites.",
             "Attention: le nom « a b » (sprite 2) contient une espace: sa ligne d'étiquette ne "
             "s'assemblera pas.",
             "Attention: le nom « x;y » (sprite 1) contient un point-virgule: sa ligne "
             "d'étiquette ne s'assemblera pas.",
             "Attention: le nom « n, » (sprite 3) contient une virgule: sa ligne d'étiquette ne "
             "s'assemblera pas.",
             "Attention: le nom « c: » (sprite 4) contient un deux-points: sa ligne d'étiquette "
             "ne s'assemblera pas.",
             "Attention: le nom « it's » (sprite 5) contient une apostrophe: sa ligne "
             "d'étiquette ne s'assemblera pas.",
             "Attention: le nom « \"q\" » (sprite 6) contient un guillemet: sa ligne "
             "d'étiquette ne s'assemblera pas.",
             "Attention: le nom « my ship » (sprites 3 à 9) contient une espace: ses lignes "
             "d'étiquette ne s'assembleront pas.",
             "Attention: l'étiquette « hero » est donnée aux sprites 1 et 3: l'assembleur "
             "s'arrêtera sur « Duplicate Symbol ».",
             "Attention: l'étiquette « s » est donnée aux sprites 2, 4 et 6: l'assembleur "
             "s'arrêtera sur « Duplicate Symbol ».",
             "Attention: l'étiquette « t » est donnée aux sprites 1, 2, 3, 4, 5 et 3 "
             "autres: l'assembleur s'arrêtera sur « Duplicate Symbol »."}));
  EXPECT_EQ(nameWarnings({1, {}, {}}, 1),
            Lines{"Attention: 1 nom donné par --sprite-name ne sert pas: la planche n'a qu'un "
                  "sprite."});
  EXPECT_EQ(nameWarnings({}, 4), Lines{});
}

TEST(DiagnosticText, NamesTheAssemblerRefusesForWhatTheyAre) {
  SpriteNameCheck check;
  check.badNames = {{"a1", 0, 1, 1, NameFault::Reserved},
                    {"1abc", '1', 2, 2, NameFault::FirstCharacter},
                    {"%x", '%', 3, 5, NameFault::FirstCharacter},
                    {"a-b", '-', 6, 6, NameFault::Character}};
  EXPECT_EQ(nameWarnings(check, 6),
            (Lines{"Attention: l'étiquette « a1 » (sprite 1) est un nom réservé de l'assembleur "
                   "(registre ou section): sa ligne d'étiquette ne s'assemblera pas.",
                   "Attention: le nom « 1abc » (sprite 2) commence par un chiffre: sa ligne "
                   "d'étiquette ne s'assemblera pas.",
                   "Attention: le nom « %x » (sprites 3 à 5) commence par le caractère « % »: ses "
                   "lignes d'étiquette ne s'assembleront pas.",
                   "Attention: le nom « a-b » (sprite 6) contient le caractère « - »: sa ligne "
                   "d'étiquette ne s'assemblera pas."}));
}

TEST(DiagnosticText, TenNameLinesOfAKindThenTheRest) {
  SpriteNameCheck check;
  for (int i = 1; i <= 12; ++i) check.badNames.push_back({"a b", ' ', i, i});
  for (int i = 1; i <= 11; ++i) check.duplicates.push_back({"d", {i, i + 20}});
  const Lines lines = nameWarnings(check, 40);
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[10], "Attention: et 2 autres noms de ce genre.");
  EXPECT_EQ(lines[21], "Attention: et 1 autre étiquette donnée deux fois.");
}

TEST(DiagnosticText, WarningsFollowTheReportAfterAnEmptyLine) {
  EXPECT_EQ(withWarnings("Image valide.", {}), "Image valide.");
  EXPECT_EQ(withWarnings("Image valide.", {"A", "B"}), "Image valide.\r\n\r\nA\r\nB");
}

TEST(DiagnosticText, CensusTable) {
  const ColourCensus census = visible({
      {0xFFFF00FF, 1000000, 0, 0, 1},
      {0xFF808080, 300, 1, 0, 1},
      {0xFFBEBEBE, 12, 3, 17, 2},
      {0xFEC0C0C0, 4, 5, 40, 3},
      {0x00000000, 1, 15, 63, 4},
  });
  EXPECT_EQ(censusTable(census),
            "couleur                    pixels  classe        proche de   premier pixel\n"
            "255,0,255                 1000000  transparent               x 0, y 0, sprite 1\n"
            "128,128,128                   300  gris foncé                x 1, y 0, sprite 1\n"
            "190,190,190                    12  proche        gris clair  x 3, y 17, sprite 2\n"
            "192,192,192 alpha 254           4  non opaque    gris clair  x 5, y 40, sprite 3\n"
            "aucune (alpha 0)                1  sans couleur              x 15, y 63, sprite 4\n");
}

}  // namespace
}  // namespace ky
