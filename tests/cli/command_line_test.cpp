// ky-convert's command line through the option table, in the test's own process: each case's
// arguments and the usage error they make, or what the run is asked to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/option_table.h"
#include "tests/cli/scratch_folder.h"

namespace ky::test {
namespace {

// Many tests keep the result after args and views are gone, so CommandLine must hold its own
// copies of the text it returns.
CommandLine parse(const std::vector<std::string>& args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  return parseCommandLine(views);
}

// One command line that must be refused, and the message it must give.
struct Refusal {
  std::vector<std::string> args;
  std::string message;  // before " (voir ky-convert --help)"
};

// The whole message is compared, hint included, so a reworded error has to be changed here too.
// EXPECT lets the remaining cases run after one fails.
void expectRefusals(const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    const CommandLine line = parse(c.args);
    EXPECT_EQ(line.action, CommandLine::Action::UsageError) << c.message;
    EXPECT_EQ(line.error, c.message + " (voir ky-convert --help)");
  }
}

// Numbers are tried just outside their range, such as 0 and 1025 for 1 to 1024. The message names
// the option as it was typed, -j or --jobs. Options that depend on another are given with it, as
// --frames with --grid, so that the bad value is the only thing to report.
TEST(CommandLine, ValuesOutOfRangeOrNotAmongTheWords) {
  expectRefusals({
      {{"-j", "0", "p"}, "-j: valeur invalide « 0 » (1 à 1024)"},
      {{"--jobs=1025", "p"}, "--jobs: valeur invalide « 1025 » (1 à 1024)"},
      {{"-jall", "p"}, "-j: valeur invalide « all » (1 à 1024)"},
      {{"--snap", "65", "p"}, "--snap: valeur invalide « 65 » (1 à 64)"},
      {{"--snap", "", "p"}, "--snap: valeur invalide «  » (1 à 64)"},
      {{"--snap", "-1", "p"}, "--snap: valeur invalide « -1 » (1 à 64)"},
      {{"--preview", "v.png", "--preview-scale", "17", "p"},
       "--preview-scale: valeur invalide « 17 » (1 à 16)"},
      {{"--grid", "--frames", "1048577", "p"},
       "--frames: valeur invalide « 1048577 » (1 à 1048576)"},
      {{"--reverse", "--columns", "4097", "t"}, "--columns: valeur invalide « 4097 » (1 à 4096)"},
      {{"--size", "24", "p"}, "--size: valeur invalide « 24 » (16 ou 32)"},
      {{"--format", "x", "p"}, "--format: valeur invalide « x » (graphlib ou genlib)"},
      {{"--radix", "oct", "p"}, "--radix: valeur invalide « oct » (bin, hex ou dec)"},
      {{"--syntax", "intel", "p"}, "--syntax: valeur invalide « intel » (motorola ou gnu)"},
      {{"--lang", "cpp", "p"}, "--lang: valeur invalide « cpp » (asm ou c)"},
      {{"--grid", "--order", "diagonal", "p"},
       "--order: valeur invalide « diagonal » (rows ou columns)"},
      {{"-o", "", "p"}, "-o: nom de fichier vide"},
      {{"-M", "", "-o", "x.s", "p"}, "-M: nom de fichier vide"},
      {{"-MT", "", "p"}, "-MT: cible vide"},
      {{"--lang", "c", "--header", "-", "p"},
       "--header écrit dans un fichier, pas sur la sortie standard: indiquez --header FICHIER.h"},
      {{"--preview", "-", "p"},
       "--preview écrit dans un fichier, pas sur la sortie standard: indiquez --preview "
       "FICHIER.png"},
      {{"--shades", "#FFFFFF", "p"},
       "--shades: 1 couleur donnée, il en faut exactement 4 (blanc, gris clair, gris foncé, "
       "noir)"},
      {{"--shades", "#FFFFFF,#000000", "p"},
       "--shades: 2 couleurs données, il en faut exactement 4 (blanc, gris clair, gris foncé, "
       "noir)"},
  });
}

// Each option given without the one it needs, for the other way or size, or beside one that
// excludes it: one wording for all.
TEST(CommandLine, OptionsThatDoNotFit) {
  // These checks need the whole line: --strict is refused even when --reverse comes after it. Here
  // the message uses one fixed spelling whatever was typed, so --dep-phony is reported as -MP and
  // --colors as --colours. An output of "-" does not count as a file, which is why --watch refuses
  // it. In the --reverse case, --format genlib already implies size 32, so it is --masked that
  // does not fit.
  expectRefusals({
      {{"--frames", "2", "p"}, "--frames ne s'applique qu'avec --grid"},
      {{"--order", "rows", "p"}, "--order ne s'applique qu'avec --grid"},
      {{"--skip-empty", "p"}, "--skip-empty ne s'applique qu'avec --grid"},
      {{"-MT", "x", "-o", "x.s", "p"}, "-MT ne s'applique qu'avec -M FICHIER"},
      {{"--dep-phony", "-o", "x.s", "p"}, "-MP ne s'applique qu'avec -M FICHIER"},
      {{"--header", "x.h", "p"}, "--header ne s'applique qu'avec --lang c"},
      {{"--preview-scale", "2", "p"}, "--preview-scale ne s'applique qu'avec --preview"},
      {{"--watch", "p"}, "--watch ne s'applique qu'avec -o FICHIER"},
      {{"--watch", "-o", "-", "p"}, "--watch ne s'applique qu'avec -o FICHIER"},
      {{"--columns", "2", "p"}, "--columns ne s'applique qu'avec --reverse"},
      {{"--reverse", "--grid", "t"}, "--grid ne s'applique pas avec --reverse"},
      {{"--strict", "t", "--reverse"}, "--strict ne s'applique pas avec --reverse"},
      {{"--masked", "p"}, "--masked ne s'applique qu'avec --size 16"},
      {{"--size", "16", "--format", "genlib", "p"}, "--format ne s'applique qu'avec --size 32"},
      {{"--size-lines", "--size", "16", "p"}, "--size-lines ne s'applique qu'avec --size 32"},
      {{"--reverse", "--format", "genlib", "--masked", "t"},
       "--masked ne s'applique qu'avec --size 16"},
      {{"--binary", "--radix", "hex", "-o", "x", "p"}, "--radix ne s'applique pas avec --binary"},
      {{"--lang", "c", "--syntax", "gnu", "p"}, "--syntax ne s'applique pas avec --lang c"},
      {{"-M", "x.d", "-o", "x.s", "--colours", "p"}, "-M ne s'applique pas avec --colours"},
      {{"--watch", "-o", "x.s", "--colors", "p"}, "--watch ne s'applique pas avec --colours"},
      {{"--preview", "v.png", "--colours", "p"}, "--preview ne s'applique pas avec --colours"},
      {{"--name-from-file", "--sprite-name", "a", "p"},
       "--name-from-file ne s'applique pas avec --sprite-name"},
      {{"--binary", "--lang", "c", "-o", "x", "p"},
       "--binary et --lang c s'excluent: choisissez l'un des deux"},
      {{"--binary", "p"},
       "--binary écrit des octets: indiquez -o FICHIER, ou -o - si la sortie standard va dans un "
       "fichier ou un tube"},
      {{"--reverse", "--binary", "t"},
       "--reverse --binary: indiquez --size 16 (et --masked) ou --size 32 (et --format)"},
  });
}

TEST(CommandLine, NamesInputsAndUnknownOptions) {
  // A near miss gets a suggestion, as --colrs does, while --bogus resembles nothing and gets none.
  // In --siz=16 the value is cut off before the name is looked up, so the message shows --siz
  // alone. An unknown option that comes before --help is still an error.
  expectRefusals({
      {{"--bogus", "p"}, "option inconnue: --bogus"},
      {{"--colrs", "p"}, "option inconnue: --colrs; voulez-vous dire --colours?"},
      {{"--siz=16", "p"}, "option inconnue: --siz; voulez-vous dire --size?"},
      {{"-q", "p"}, "option inconnue: -q"},
      {{"-Mx.d", "p"}, "option inconnue: -Mx.d"},  // -M glues no value, beside -MT and -MP
      {{"--strict=1", "p"}, "--strict n'accepte pas de valeur: écrivez --strict seul"},
      {{"p", "--size"}, "--size: valeur manquante"},
      {{"--bogus", "--help"}, "option inconnue: --bogus"},
      {{"--size", "16"}, "aucune image indiquée"},
      {{"-", "-"}, "l'entrée standard (-) ne se lit qu'une fois: donnez-la une seule fois"},
      {{"--reverse"}, "aucun texte indiqué"},
      {{"--reverse", "a.s", "b.s"}, "un seul texte attendu, mais aussi « b.s »"},
      {{"-M", "x.d", "p"}, "-M: pas de cible pour la règle: ajoutez -o FICHIER ou -MT CIBLE"},
      {{"--colours", "-o", "x.s", "p"},
       "--colours affiche son tableau sur la sortie standard, pas dans un fichier: retirez -o "
       "(ou redirigez la sortie avec >)"},
  });
}

// What a command line asks of the run, case by case.
struct Accepted {
  // Printed when the case fails, to tell which one it was.
  const char* name;
  std::vector<std::string> args;
  // A plain function pointer is enough because the lambdas capture nothing: each judges the
  // options alone.
  bool (*holds)(const ConvertOptions&);
};

// Each case is a command line that must be accepted, with a check on the options it fills in.
// Nothing creates the pictures named: the parse takes their names without opening them.
TEST(CommandLine, WhatTheRunIsAskedToDo) {
  const Accepted cases[] = {
      {"LastSizeWins",
       {"--size", "16", "--size", "32", "p"},
       [](const ConvertOptions& o) { return o.settings.size == SpriteSize::Large; }},
      {"InlineValue",
       {"--size=16", "--output=x.s", "p"},
       [](const ConvertOptions& o) {
         // Both long options carry their value after "=", which must give the same result as a
         // separate argument.
         return o.settings.size == SpriteSize::Small && o.output == "x.s";
       }},
      {"GluedShortValues",
       {"-ox.s", "-j4", "p"},
       [](const ConvertOptions& o) { return o.output == "x.s" && o.jobs == 4; }},
      {"LastOutputWins",
       {"-o", "a.s", "-o", "-", "p"},
       [](const ConvertOptions& o) { return !o.output; }},
      {"SpriteNamesAddUp",
       {"--sprite-name", "a", "--sprite-name", "b", "p"},
       [](const ConvertOptions& o) {
         // A repeated --sprite-name adds to the list in the order given, whereas a repeated --size
         // or -o keeps only the last value. Giving one also switches the naming to PerSprite.
         return o.settings.naming == NamingMode::PerSprite &&
                o.settings.spriteNames == std::vector<std::string>{"a", "b"};
       }},
      {"TopOfEachRange",
       {"-j", "1024", "--snap", "64", "--preview", "v.png", "--preview-scale", "16", "--grid",
        "--frames", "1048576", "p"},
       [](const ConvertOptions& o) {
         // The highest value of each range is accepted; one more, such as 1025 jobs or a snap of
         // 65, is refused in ValuesOutOfRangeOrNotAmongTheWords.
         return o.jobs == 1024 && o.colour.matching.snap == 64 && o.colour.previewScale == 16 &&
                o.sheet.frames == 1048576;
       }},
      {"EmptyName",
       {"--name", "", "p"},
       [](const ConvertOptions& o) { return o.settings.generalName.empty(); }},
      {"EndOfOptions",
       {"--", "--size", "-o"},
       [](const ConvertOptions& o) {
         // After "--" even known options are picture names, so -o neither asks for a value nor
         // sets the output.
         return o.pictures == std::vector<std::string>{"--size", "-o"} && !o.output;
       }},
      {"SizeFromTheWidth", {"p"}, [](const ConvertOptions& o) { return o.sheet.sizeFromWidth; }},
      {"SizeLinesMeans32",
       {"--size-lines", "p"},
       [](const ConvertOptions& o) { return !o.sheet.sizeFromWidth; }},
      {"BinaryOnStandardOutput",
       {"--binary", "-o", "-", "p"},
       [](const ConvertOptions& o) {
         // "-o -" leaves the output empty, just as giving no -o does. This separate flag records
         // that standard output was chosen on purpose, which --binary insists on.
         return o.binaryToStandardOutput && o.settings.notation.kind == OutputKind::Binary;
       }},
      {"CWithItsHeader",
       {"--lang", "c", "--header", "x.h", "p"},
       [](const ConvertOptions& o) {
         // --header is accepted only because --lang c is there; without it the same option is
         // refused.
         return o.settings.notation.kind == OutputKind::C && o.header == "x.h";
       }},
      {"DepfileRule",
       {"-M", "x.d", "-MT", "all", "-MP", "p"},
       [](const ConvertOptions& o) {
         // There is no -o here: -MT alone supplies the target of the rule. With neither of them,
         // -M is refused for want of a target.
         return o.depfile == "x.d" && o.depTarget == "all" && o.depPhony;
       }},
      // Each picture of several takes what one takes: the run makes them one sheet.
      {"SeveralGrids",
       {"--grid", "--order", "columns", "--frames", "2", "--skip-empty", "a", "b"},
       [](const ConvertOptions& o) {
         // --order, --frames and --skip-empty each need --grid, and one --grid covers all the
         // pictures on the line.
         return o.pictures.size() == 2 && o.sheet.grid && o.sheet.order == CellOrder::Columns &&
                o.sheet.frames == 2 && o.sheet.skipEmpty;
       }},
      {"SeveralShaded",
       {"--shades", "#E0F8D0,#88C070,#346856,#081820", "a", "b"},
       [](const ConvertOptions& o) { return !o.colour.matching.shades.isStandard(); }},
      {"SeveralSnapped",
       {"--snap", "8", "--preview", "v.png", "a", "b"},
       [](const ConvertOptions& o) {
         // One preview file serves both pictures, and --snap does not depend on how many there
         // are.
         return o.colour.matching.snap == 8 && o.colour.preview == "v.png";
       }},
      {"SeveralCensuses",
       {"--colours", "a", "b"},
       [](const ConvertOptions& o) { return o.colours && o.pictures.size() == 2; }},
  };
  for (const Accepted& c : cases) {
    const CommandLine line = parse(c.args);
    // ASSERT, because the options of a refused line are not worth checking; the parser's error is
    // printed with the name of the case.
    ASSERT_EQ(line.action, CommandLine::Action::Convert) << c.name << ": " << line.error;
    EXPECT_TRUE(c.holds(line.options)) << c.name;
  }
}

TEST(CommandLine, TheWayBackTakesItsOwnOptions) {
  // With --reverse the values are read from line.reverse, not from line.options. --shades, -j and
  // -o are accepted in both directions, while --columns belongs to this one.
  const CommandLine line = parse({"--reverse", "--masked", "--columns", "3", "--shades",
                                  "#E0F8D0,#88C070,#346856,#081820", "-j", "2", "-o", "-", "t.s"});
  ASSERT_EQ(line.action, CommandLine::Action::Reverse) << line.error;
  EXPECT_EQ(line.reverse.text, "t.s");
  // --masked is recorded by itself and does not settle the size, although only size 16 can be
  // masked.
  EXPECT_EQ(line.reverse.layout.masked, true);
  EXPECT_FALSE(line.reverse.layout.size);  // left to the text
  EXPECT_EQ(line.reverse.columns, 3);
  EXPECT_FALSE(line.reverse.shades.isStandard());
  EXPECT_EQ(line.reverse.jobs, 2);
  // As with --binary, an explicit "-o -" is remembered as a choice rather than treated as no -o at
  // all.
  EXPECT_TRUE(line.reverse.standardOutputChosen);
  // --format is for size 32 only, yet it does not fill in the size either.
  EXPECT_EQ(parse({"--reverse", "--format", "genlib", "t.s"}).reverse.layout.size, std::nullopt);
}

// A palette --shades reads is a file of the run, both ways; a list of colours is none, and the
// last --shades given is the one.
class ShadesFile : public ScratchFolder {};

TEST_F(ShadesFile, NamedWhenAPaletteIsRead) {
  // Four colours, one to a line and without "#", as many as --shades requires.
  const std::string palette = write("gb.hex", "E0F8D0\n88C070\n346856\n081820\n");
  EXPECT_EQ(parse({"--shades", palette, "p"}).options.shadesFile, palette);
  EXPECT_EQ(parse({"--reverse", "--shades", palette, "t.s"}).reverse.shadesFile, palette);
  // The later list must replace everything the palette set: the file name is forgotten, while the
  // shades are still not the standard ones.
  const CommandLine listed =
      parse({"--shades", palette, "--shades", "#E0F8D0,#88C070,#346856,#081820", "p"});
  ASSERT_EQ(listed.action, CommandLine::Action::Convert) << listed.error;
  // Had the name stayed, the run would count as one of its files a palette whose colours it does
  // not use.
  EXPECT_EQ(listed.options.shadesFile, std::nullopt);
  EXPECT_FALSE(listed.options.colour.matching.shades.isStandard());
}

// --help and --version stop the reading where they stand, so what follows is not checked: neither
// the unknown --bogus nor a size of 8, which is not one of the two allowed, turns into an error.
// The order matters, since --bogus before --help is refused.
TEST(CommandLine, HelpAndVersionEndTheParse) {
  EXPECT_EQ(parse({"--help", "--bogus"}).action, CommandLine::Action::Help);
  EXPECT_EQ(parse({"-h"}).action, CommandLine::Action::Help);
  EXPECT_EQ(parse({"--version", "--size", "8"}).action, CommandLine::Action::Version);
}

// The table itself: no name twice, every row with its help, and words for every word option.
TEST(OptionTable, EachNameOnceEachRowDescribed) {
  // Gathered over the whole table, so a spelling shared by two rows is caught as well as one
  // repeated within a row.
  std::vector<std::string_view> names;
  for (const OptionRow& row : optionTable()) {
    for (const std::string_view name : spellings(row)) {
      // Counted before the name is added, otherwise each name would find itself.
      EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
      names.push_back(name);
      // Addresses are compared, so findOption must return the table's own row and not a copy.
      EXPECT_EQ(findOption(name), &row) << name;
    }
    EXPECT_FALSE(row.help.empty()) << row.longName;
    // Holds both ways: a flag shows no value name in the help, and an option that takes a value
    // must show one.
    EXPECT_EQ(row.kind == ValueKind::Flag, row.metavar.empty()) << row.longName;
    // Reads as "if the row takes a word, it offers at least two"; rows of other kinds pass at
    // once.
    EXPECT_TRUE(row.kind != ValueKind::Word || words(row).size() >= 2) << row.longName;
    // A number row left with a maximum of 0 would fail here.
    EXPECT_TRUE(row.kind != ValueKind::Number || row.max >= 1) << row.longName;
  }
}

}  // namespace
}  // namespace ky::test
