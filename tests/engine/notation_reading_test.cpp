// The way back from every notation the writers know: each gives the planes of the default text.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/reverse/sprite_binary_reader.h"
#include "engine/reverse/sprite_text_dialect.h"
#include "engine/reverse/sprite_text_reader.h"
#include "tests/engine/fake_sources.h"

namespace ky {
namespace {

struct Layout {
  const char* name;
  SpriteSize size;
  bool masked;
  TargetFormat format;
};

const Layout kLayouts[] = {
    {"Masked16", SpriteSize::Small, true, TargetFormat::Graphlib},
    {"Unmasked16", SpriteSize::Small, false, TargetFormat::Graphlib},
    {"Graphlib", SpriteSize::Large, false, TargetFormat::Graphlib},
    {"Genlib", SpriteSize::Large, false, TargetFormat::Genlib},
};

struct Labels {
  const char* name;
  void (*apply)(ConvertSettings&);
};

// Names, comments and size lines, each way the writers place them.
const Labels kLabels[] = {
    {"general name, comment, size lines",
     [](ConvertSettings& s) {
       s.generalName = "hero";
       s.comment = "marche */ vite";
       s.sizeLines = true;
     }},
    {"no names, no comment",
     [](ConvertSettings& s) {
       s.generalName.clear();
       s.naming = NamingMode::General;
     }},
    {"no names, size lines",
     [](ConvertSettings& s) {
       s.generalName.clear();
       s.sizeLines = true;
     }},
    {"sprite names with an unnamed one and titles",
     [](ConvertSettings& s) {
       s.naming = NamingMode::PerSprite;
       s.spriteNames = {"foncé", "", "clair", "mask"};
       s.comment = "c";
     }},
    {"unnamed first sprite, named second",
     [](ConvertSettings& s) {
       s.naming = NamingMode::PerSprite;
       s.spriteNames = {"", "b"};
       s.sizeLines = true;
     }},
};

struct Written {
  const char* name;
  Notation notation;
  TextDialect dialect;
};

const Written kNotations[] = {
    {"hex", {OutputKind::Assembler, Syntax::Motorola, Radix::Hex}, TextDialect::Motorola},
    {"dec", {OutputKind::Assembler, Syntax::Motorola, Radix::Decimal}, TextDialect::Motorola},
    {"gnu", {OutputKind::Assembler, Syntax::Gnu, Radix::Binary}, TextDialect::Gnu},
    {"gnu hex", {OutputKind::Assembler, Syntax::Gnu, Radix::Hex}, TextDialect::Gnu},
    {"gnu dec", {OutputKind::Assembler, Syntax::Gnu, Radix::Decimal}, TextDialect::Gnu},
    {"c", {OutputKind::C, Syntax::Motorola, Radix::Binary}, TextDialect::C},
};

constexpr int kCount = 4;

test::RowSource sheet(int edge, unsigned seed) {
  static constexpr std::int32_t kColours[] = {kBlack, kWhite, kLightGray, kDarkGray, test::kGreen};
  test::RowSource source(edge, edge * kCount);
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, 4);
  for (int y = 0; y < edge * kCount; ++y)
    for (int x = 0; x < edge; ++x) source.set(x, y, kColours[pick(random)]);
  return source;
}

std::string written(const PixelSource& source, const ConvertSettings& settings) {
  ConversionObserver quiet;
  return convertSheet(source, kCount, settings, quiet);
}

void expectSamePlanes(const SpritePlanes& got, const SpritePlanes& want) {
  ASSERT_EQ(got.layout(), want.layout());
  ASSERT_EQ(got.rowCount(), want.rowCount());
  for (int y = 0; y < got.height(); ++y) {
    const RowBits& g = got.row(y);
    const RowBits& w = want.row(y);
    ASSERT_TRUE(g.size == w.size && g.mask == w.mask && g.dark == w.dark && g.light == w.light)
        << "row " << y;
  }
}

LayoutOptions binaryOptions(const Layout& layout) {
  LayoutOptions options;
  options.size = layout.size;
  if (layout.size == SpriteSize::Large)
    options.format = layout.format;
  else if (layout.masked)
    options.masked = true;
  return options;
}

class NotationReading : public ::testing::TestWithParam<Layout> {};

TEST_P(NotationReading, EveryNotationGivesThePlanesOfTheDefaultText) {
  const Layout& layout = GetParam();
  unsigned seed = 7;
  for (const Labels& labels : kLabels) {
    SCOPED_TRACE(labels.name);
    ConvertSettings settings;
    settings.size = layout.size;
    settings.masked = layout.masked;
    settings.format = layout.format;
    labels.apply(settings);
    const test::RowSource source = sheet(ky::edge(layout.size), seed++);
    const std::string text = written(source, settings);
    const SpritePlanes expected = readSpriteText(text, {});
    ASSERT_EQ(expected.count(), kCount);
    for (const Written& w : kNotations) {
      SCOPED_TRACE(w.name);
      ConvertSettings other = settings;
      other.notation = w.notation;
      const std::string notation = written(source, other);
      EXPECT_EQ(detectDialect(notation), w.dialect);
      expectSamePlanes(readSpriteText(notation, {}), expected);
      // On threads too, where the notation allows them.
      expectSamePlanes(readSpriteText(notation, {}, UINT64_MAX, {4, 4096}), expected);
    }
    SCOPED_TRACE("binary");
    ConvertSettings raw = settings;
    raw.notation.kind = OutputKind::Binary;
    const std::string bytes = written(source, raw);
    expectSamePlanes(readSpriteBinary(bytes, binaryOptions(layout), UINT64_MAX), expected);
    // In parts on threads, every part's bytes handed back once, Graphlib's three blocks apart.
    std::vector<std::string_view> read;
    std::mutex readMutex;
    const ReadThreads threads{4, 100, nullptr, [&](std::string_view part) {
                                const std::lock_guard lock(readMutex);
                                read.push_back(part);
                              }};
    expectSamePlanes(readSpriteBinary(bytes, binaryOptions(layout), UINT64_MAX, threads), expected);
    std::sort(read.begin(), read.end(),
              [](std::string_view a, std::string_view b) { return a.data() < b.data(); });
    ASSERT_GT(read.size(), 1u);
    for (std::size_t i = 0; i + 1 < read.size(); ++i)
      EXPECT_EQ(read[i].data() + read[i].size(), read[i + 1].data());
    EXPECT_EQ(read.front().data(), bytes.data());
    EXPECT_EQ(read.back().data() + read.back().size(), bytes.data() + bytes.size());
  }
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, NotationReading, ::testing::ValuesIn(kLayouts),
                         [](const auto& param) { return std::string(param.param.name); });

// What raw bytes of the wrong length or without a layout are told.
TEST(BinaryReading, RefusesWhatIsNotWholeSprites) {
  struct Case {
    LayoutOptions options;
    std::size_t bytes;
    std::string reason;
  };
  const LayoutOptions large{SpriteSize::Large, std::nullopt, std::nullopt};
  const LayoutOptions genlib{SpriteSize::Large, TargetFormat::Genlib, std::nullopt};
  const LayoutOptions masked{SpriteSize::Small, std::nullopt, true};
  const Case cases[] = {
      {{},
       96,
       "des octets bruts ne disent pas leur disposition: indiquez --size 16 (et --masked) ou "
       "--size 32 (et --format)"},
      {masked, 0, "fichier vide: aucun sprite 16×16 masqué à lire"},
      {masked, 95,
       "95 octets: pas un nombre entier de sprites 16×16 masqué (96 octets par sprite); "
       "vérifiez --size et --masked"},
      {large, 385,
       "385 octets: pas un nombre entier de sprites 32×32 Graphlib (384 octets par sprite, 396 "
       "avec les lignes de taille); vérifiez --size et --format"},
      // The length of size lines without the size words is not taken for them.
      {large, 396,
       "396 octets: pas un nombre entier de sprites 32×32 Graphlib (384 octets par sprite, 396 "
       "avec les lignes de taille); vérifiez --size et --format"},
      {genlib, 257,
       "257 octets: pas un nombre entier de sprites 32×32 Genlib (256 octets par sprite, 258 "
       "avec les lignes de taille); vérifiez --size et --format"},
  };
  for (const Case& c : cases) {
    try {
      readSpriteBinary(std::string(c.bytes, '\x55'), c.options, UINT64_MAX);
      ADD_FAILURE() << "read " << c.bytes << " bytes";
    } catch (const SpriteBinaryError& e) {
      EXPECT_EQ(e.what(), c.reason);
    }
  }
  EXPECT_THROW(readSpriteBinary(std::string(2 * 64, '\0'), {SpriteSize::Small, {}, {}}, 256),
               SpriteBinaryError);
  EXPECT_EQ(readSpriteBinary(std::string(2 * 64, '\0'), {SpriteSize::Small, {}, {}}, 512).count(),
            2);
}

// Raw bytes whose length fits sprites with and without size words: the size words decide.
TEST(BinaryReading, SizeWordsTakenOnlyWhereEverySpriteStartsWithThem) {
  const LayoutOptions genlib{SpriteSize::Large, TargetFormat::Genlib, std::nullopt};
  const std::size_t both = 256 * 258;  // 258 sprites without size words, 256 with
  std::string bytes(both, '\0');
  EXPECT_EQ(readSpriteBinary(bytes, genlib, UINT64_MAX).count(), 258);
  for (std::size_t at = 0; at < both; at += 258) bytes.replace(at, 2, "\x20\x02");
  EXPECT_EQ(readSpriteBinary(bytes, genlib, UINT64_MAX).count(), 256);
}

// A text the reader refuses, the line it names and the reason.
struct Fault {
  std::string text;
  int line;
  std::string reason;
};

template <std::size_t N>
void expectFaults(const Fault (&cases)[N]) {
  for (const Fault& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      readSpriteText(c.text, {});
      ADD_FAILURE() << "read without error";
    } catch (const SpriteTextError& e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.what(), c.reason);
    }
  }
}

// The lines of GNU syntax and C that are not sprites, with the line and the reason.
TEST(NotationErrors, NameTheLineAndTheReason) {
  const Fault cases[] = {
      {"x:\n .word 0x10000,0\n", 2, "valeur « 0x10000 » trop grande pour .word (16 bits)"},
      {" .word 1,2 ; x\n", 1, "texte inattendu « ; x » après les valeurs"},
      {" .word 0b102\n", 1, "valeur illisible « 0b102 »"},
      {" .word 1,,2\n", 1, "valeur manquante dans une ligne .word"},
      {" .word 1,2\n .even\n", 2, "directive inconnue « .even »"},
      {"const unsigned short a[] = {\n\t0x1,0x2 0x3,\n", 2, "virgule manquante avant « 0x3 »"},
      {"const unsigned short a[] = {\n\t0x10000,\n};\n", 2,
       "valeur « 0x10000 » trop grande pour unsigned short (16 bits)"},
      {"const unsigned char a[] = {\n", 1, "type de tableau inconnu « char »"},
      {"const unsigned short a[] = {\n\t0x1,0x2,\n", 2,
       "tableau non fermé par « }; » à la fin du texte"},
      {"/* x\n", 1, "commentaire non fermé à la fin du texte"},
      {"const int a[] = {\n", 1, "tableau « a » ni unsigned short ni unsigned long"},
      {"const unsigned short a[] = {\n\t0x1,0x2,zz\n};\n", 2, "valeur illisible « zz »"},
  };
  expectFaults(cases);
}

// The reader's faults of a layout name the lines as the text writes them: GNU syntax its
// directives, C the arrays; Motorola syntax as it always did.
TEST(NotationErrors, NameLinesInTheTextsOwnNotation) {
  const std::string shorts = "const unsigned short a[] = {\n";
  const std::string longs = "const unsigned long clair[] = {\n";
  const Fault cases[] = {
      {" .word 1,2,3,4,5\n", 1, "5 valeurs dans une ligne .word (2, 3 ou 4 attendues)"},
      {" .word 1,2,3\n .long 1\n", 2, "ligne .long inattendue (16×16 masqué)"},
      {" .word 1,2,3\n .short 1,2\n", 2,
       "2 valeurs dans une ligne .word, 3 attendues (16×16 masqué)"},
      {" .word 1,2,3,4\n .byte 32,3\n", 2,
       "ligne .byte autre que la ligne de taille « 32,2 » (32×32 Genlib)"},
      {"clair:\n .long 1\n .word 5\n", 3,
       "ligne .word autre que la ligne de taille « 32,4 » (32×32 Graphlib)"},
      {"clair:\n .long 1,2\n", 2, "2 valeurs dans une ligne .long, 1 attendue"},
      {"| nothing\nx:\n", 2, "aucune ligne de sprite (.word ou .long)"},
      {shorts + "\t1,2,3,4,5,\n};\n", 2,
       "5 valeurs dans une ligne d'un tableau unsigned short (2, 3 ou 4 attendues)"},
      {shorts + "\t1,2,3,\n};\nconst unsigned long b[] = {\n\t1,\n};\n", 5,
       "ligne d'un tableau unsigned long inattendue (16×16 masqué)"},
      {shorts + "\t1,2,3,\n\t1,2,\n};\n", 3,
       "2 valeurs dans une ligne d'un tableau unsigned short, 3 attendues (16×16 masqué)"},
      {longs + "\t1,\n};\n" + shorts + "\t5,\n};\n", 5,
       "ligne d'un tableau unsigned short inattendue (32×32 Graphlib)"},
      {longs + "\t1,2,\n};\n", 2,
       "2 valeurs dans une ligne d'un tableau unsigned long, 1 attendue"},
      {"extern const unsigned short a[16];\n", 1,
       "aucune ligne de sprite (tableau unsigned short ou unsigned long)"},
      {" dc.w 1,2,3\n dc.l 1\n", 2, "ligne dc.l inattendue (16×16 masqué)"},
      {"clair:\n dc.l 1\n dc.w 5\n", 3,
       "ligne dc.w autre que la ligne de taille « 32,4 » (32×32 Graphlib)"},
      {"; nothing\nx:\n", 2, "aucune ligne de sprite (dc.w ou dc.l)"},
  };
  expectFaults(cases);
}

// Texts as users write them by hand in GNU syntax and C.
TEST(NotationReading, HandWrittenGnuAndC) {
  const std::string gnu =
      "# sprites\n"
      "ship: .WORD 0xFFFF , 0B1, 017 | octal\n" +
      [] {
        std::string rows;
        for (int y = 1; y < 16; ++y) rows += "\t.short 65535,0,0\n";
        return rows;
      }();
  const SpritePlanes fromGnu = readSpriteText(gnu, {});
  EXPECT_EQ(fromGnu.layout(), TextLayout::Sprite16Masked);
  EXPECT_EQ(fromGnu.row(0).dark, 1u);
  EXPECT_EQ(fromGnu.row(0).light, 15u);

  const std::string c =
      "#include \"ship.h\"\n"
      "// two planes\n"
      "extern const unsigned short ship[32];\n"
      "const unsigned short ship[32] = { 0x8000u, 2,\n" +
      [] {
        std::string rows;
        for (int y = 1; y < 16; ++y) rows += "  0, 0, /* row */\n";
        return rows;
      }() +
      "};\n";
  const SpritePlanes fromC = readSpriteText(c, {});
  EXPECT_EQ(fromC.layout(), TextLayout::Sprite16Unmasked);
  EXPECT_EQ(fromC.count(), 1);
  EXPECT_EQ(fromC.row(0).dark, 0x8000u);
  EXPECT_EQ(fromC.row(0).light, 2u);
}

}  // namespace
}  // namespace ky
