// Every notation of ky-convert judged by the m68k tools its users build with: the bytes GNU as
// makes of the default text are the bytes of every other notation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/c_names.h"
#include "engine/c_source.h"
#include "engine/conversion.h"
#include "tests/cli/child_process.h"
#include "tests/cli/scratch_folder.h"
#include "tests/cli/test_bitmap.h"
#include "tests/engine/fake_sources.h"

namespace ky::test {
namespace {

const std::string kProgram = KY_CONVERT_PATH;

// The tool's path found on PATH, or none.
std::optional<std::string> findTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> joined(std::vector<std::string> head,
                                const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

struct Layout {
  const char* label;
  std::vector<std::string> args;  // size, format, names, comment, size lines
  int edge;
  std::vector<std::string> layout;  // what --reverse --binary must be told
  // GNU as --mri refuses the default text: it holds "mask" as a symbol of its own, and Graphlib's
  // fixed block title is "mask:".
  bool mriRefuses = false;
};

// The four layouts, with and without labels, with comments (one that would end a C comment), size
// lines, an accented name, and an unnamed sprite among named ones.
const Layout kLayouts[] = {
    {"unmasked16_unnamed", {"--size", "16", "--name", ""}, 16, {"--size", "16"}},
    {"masked16_named",
     {"--size", "16", "--masked", "--sprite-name", "fonc\u00E9", "--sprite-name", "", "--comment",
      "marche */ vite"},
     16,
     {"--size", "16", "--masked"}},
    {"graphlib_named",
     {"--format", "graphlib", "--name", "hero", "--comment", "walk", "--size-lines"},
     32,
     {"--size", "32"},
     true},
    {"graphlib_unnamed",
     {"--format", "graphlib", "--name", "", "--size-lines"},
     32,
     {"--size", "32", "--format", "graphlib"},
     true},
    {"genlib_comment",
     {"--format", "genlib", "--name", "", "--comment", "boss", "--size-lines"},
     32,
     {"--format", "genlib"}},
};

void PrintTo(const Layout& layout, std::ostream* out) {
  *out << layout.label;
}

// Three sprites of every shade and transparent pixels, the same each run.
std::string sheet(int edge) {
  static constexpr std::uint32_t kColours[] = {kBmpBlack, kBmpWhite, kBmpLight, kBmpDark, kBmpRed};
  return makeBitmap24(edge, 3 * edge, [](int x, int y) {
    const auto h = static_cast<std::uint32_t>(x * 7919 + y * 104729 + x * y * 31);
    return kColours[(h ^ (h >> 5)) % 5];
  });
}

// ky-convert's notations of a sheet of the layout.
class NotationsFixture : public ScratchFolder, public ::testing::WithParamInterface<Layout> {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    picture_ = write("sheet.bmp", sheet(GetParam().edge));
  }

  // ky-convert's output for the layout with extra arguments, into file.
  std::string convert(const std::vector<std::string>& extra, const std::string& file) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"-o", path(file), picture_});
    const ChildResult r = runChild(kProgram, args);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    return path(file);
  }

  // The bitmap --reverse makes of file, told extra.
  std::string reversed(const std::string& file, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"--reverse"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"-o", file + ".bmp", file});
    const ChildResult r = runChild(kProgram, args);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return read(file + ".bmp");
  }

  std::string picture_;
};

// The way back from each notation gives the bitmap of the default text's way back: the sheet,
// with its transparent pixels where the layout has a mask.
TEST_P(NotationsFixture, ReverseOfEveryNotationGivesTheSheetBack) {
  const std::string expected = reversed(convert({}, "default.s"));
  ASSERT_FALSE(expected.empty());
  const std::vector<std::vector<std::string>> notations = {{"--radix", "hex"},
                                                           {"--radix", "dec"},
                                                           {"--syntax", "gnu"},
                                                           {"--syntax", "gnu", "--radix", "hex"},
                                                           {"--syntax", "gnu", "--radix", "dec"},
                                                           {"--lang", "c"}};
  int n = 0;
  for (const std::vector<std::string>& notation : notations) {
    SCOPED_TRACE(notation.back());
    EXPECT_EQ(reversed(convert(notation, "n" + std::to_string(n++) + ".txt")), expected);
  }
  const std::string binary = convert({"--binary"}, "sprites.bin");
  EXPECT_EQ(reversed(binary, joined({"--binary"}, GetParam().layout)), expected);

  // Cut by a byte, the bytes are refused with the reason and nothing is written.
  const std::string bytes = read(binary);
  const std::string cut = write("cut.bin", bytes.substr(0, bytes.size() - 1));
  std::vector<std::string> args = joined({"--reverse", "--binary"}, GetParam().layout);
  args.insert(args.end(), {"-o", path("cut.bmp"), cut});
  const ChildResult r = runChild(kProgram, args);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_TRUE(r.err.starts_with("ky-convert: " + cut + ": " + std::to_string(bytes.size() - 1) +
                                " octets: pas un nombre entier de sprites "))
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(path("cut.bmp")));
}

class NotationsTest : public NotationsFixture {
 protected:
  void SetUp() override {
    NotationsFixture::SetUp();
    as_ = findTool("m68k-linux-gnu-as");
    objcopy_ = findTool("m68k-linux-gnu-objcopy");
    gcc_ = findTool("m68k-linux-gnu-gcc");
    nm_ = findTool("m68k-linux-gnu-nm");
    // scripts/setup.sh installs them; a machine set up otherwise cannot judge the bytes.
    if (!as_ || !objcopy_ || !gcc_ || !nm_) GTEST_SKIP() << "m68k-linux-gnu tools not installed";
  }

  void run(const std::string& tool, const std::vector<std::string>& args) {
    const ChildResult r = runChild(tool, args);
    ASSERT_EQ(r.exitStatus, 0) << tool << ": " << r.err << r.out;
  }

  // What the assembler says of source as it is (with --mri for Motorola syntax).
  ChildResult assemble(const std::string& source, bool mri) {
    std::vector<std::string> args{"-o", source + ".o", source};
    if (mri) args.insert(args.begin(), "--mri");
    return runChild(*as_, args);
  }

  // The bytes the assembler makes of source.
  std::string assembled(const std::string& source, bool mri) {
    const ChildResult r = assemble(source, mri);
    EXPECT_EQ(r.exitStatus, 0) << *as_ << ": " << r.err << r.out;
    const std::string bytes = source + ".bin";
    run(*objcopy_, {"-O", "binary", "-j", ".text", source + ".o", bytes});
    return read(bytes);
  }

  // The default text's bytes, from GNU as --mri where it takes the layout, else from the same
  // text in GNU syntax.
  std::string defaultBytes() {
    if (!GetParam().mriRefuses) return assembled(convert({}, "default.s"), true);
    return assembled(convert({"--syntax", "gnu"}, "default-gnu.s"), false);
  }

  // The bytes of the object's arrays, in the order the header declares them.
  std::string arrays(const std::string& object, const std::string& header) {
    run(*objcopy_, {"-O", "binary", "-j", ".rodata", object, object + ".rodata"});
    const std::string rodata = read(object + ".rodata");
    const ChildResult symbols = runChild(*nm_, {"-S", "--defined-only", object});
    EXPECT_EQ(symbols.exitStatus, 0);
    std::string bytes;
    std::stringstream lines(read(header));
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("extern const")) continue;
      const std::string name =
          line.substr(line.rfind(' ') + 1, line.find('[') - line.rfind(' ') - 1);
      std::stringstream table(symbols.out);
      bool found = false;
      for (std::string address, size, kind, symbol; table >> address >> size >> kind >> symbol;) {
        if (symbol != name) continue;
        bytes += rodata.substr(std::stoul(address, nullptr, 16), std::stoul(size, nullptr, 16));
        found = true;
      }
      EXPECT_TRUE(found) << name;
    }
    return bytes;
  }

  std::optional<std::string> as_, objcopy_, gcc_, nm_;
};

// GNU as --mri takes the default text of every layout but Graphlib's, and refuses that one at its
// "mask:" title with these words: a change in either is seen here.
TEST_P(NotationsTest, MriTakesTheDefaultTextButGraphlibs) {
  const std::string source = convert({}, "default.s");
  const ChildResult r = assemble(source, true);
  if (!GetParam().mriRefuses) {
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return;
  }
  const std::string text = read(source);
  const auto at = text.find("\r\nmask:\r\n");
  ASSERT_NE(at, std::string::npos);
  const auto line =
      std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 2;
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, source + ": Assembler messages:\n" + source + ":" + std::to_string(line) +
                       ": Error: symbol `mask' is already defined\n");
}

TEST_P(NotationsTest, EveryNotationMakesTheBytesOfTheDefaultText) {
  const std::string expected = defaultBytes();
  ASSERT_FALSE(expected.empty());

  for (const char* radix : {"bin", "hex", "dec"}) {
    SCOPED_TRACE(radix);
    const std::string stem = std::string(radix);
    if (!GetParam().mriRefuses) {
      EXPECT_EQ(assembled(convert({"--radix", radix}, stem + ".s"), true), expected);
    }
    EXPECT_EQ(assembled(convert({"--syntax", "gnu", "--radix", radix}, stem + "-gnu.s"), false),
              expected);
  }
  EXPECT_EQ(read(convert({"--binary"}, "sprites.bin")), expected);
}

TEST_P(NotationsTest, CArraysHoldTheBytesAndTheHeaderLinks) {
  const std::string expected = defaultBytes();
  const std::string header = path("sprites.h");
  const std::string source = convert({"--lang", "c", "--header", header}, "sprites.c");
  const std::vector<std::string> strict{"-std=c99", "-Wall", "-Wextra", "-Werror"};
  std::vector<std::string> compile = strict;
  compile.insert(compile.end(), {"-c", "-o", path("sprites.o"), source});
  run(*gcc_, compile);
  EXPECT_EQ(arrays(path("sprites.o"), header), expected);
  // The source includes its header, so that the compiler holds the two to one another.
  EXPECT_EQ(read(source).rfind("#include \"sprites.h\"\r\n\r\nconst ", 0), 0u);
  const std::string declared = read(header);
  std::string other = declared;
  const std::size_t type = other.find("unsigned ") + 9;
  const bool longs = other.compare(type, 4, "long") == 0;
  other.replace(type, longs ? 4 : 5, longs ? "char" : "long");
  write("sprites.h", other);
  EXPECT_NE(runChild(*gcc_, compile).exitStatus, 0) << "a header that disagrees compiles";
  write("sprites.h", declared);

  // A program of its own that knows the sprites only from the header.
  std::stringstream declarations(read(header));
  std::string first;
  for (std::string line; std::getline(declarations, line) && first.empty();) {
    if (line.starts_with("extern const"))
      first = line.substr(line.rfind(' ') + 1, line.find('[') - line.rfind(' ') - 1);
  }
  write("main.c",
        "#include \"sprites.h\"\n"
        "typedef char count_is_three[SPRITES_SPRITE_COUNT == 3 ? 1 : -1];\n"
        "unsigned long used;\n"
        "void _start(void) { used = sizeof " +
            first + " + " + first + "[0]; }\n");
  std::vector<std::string> link = strict;
  link.insert(link.end(),
              {"-nostdlib", "-static", "-o", path("program"), path("main.c"), path("sprites.o")});
  run(*gcc_, link);
}

// The names the C check holds for one identifier are the ones the compiler stops at: two
// arrays of one name, a label the header made a macro. The rest compile. ky-convert refuses
// exactly those, so the compiler judges the engine's own source and header of the same names.
using CNames = ScratchFolder;

TEST_F(CNames, TheCheckAndTheCompilerAgree) {
  const std::optional<std::string> gcc = findTool("m68k-linux-gnu-gcc");
  if (!gcc) GTEST_SKIP() << "m68k-linux-gnu-gcc not installed";
  struct Case {
    std::vector<std::string> names;
    const char* header;
    bool clash;
  };
  const Case cases[] = {
      {{"fonc\u00E9", "fonce"}, "ships.h", true},     {{"\u00E9", "e"}, "ships.h", true},
      {{"\u20AC", "\u00A4"}, "ships.h", true},        {{"SHIPS_H", "b"}, "ships.h", true},
      {{"a", "SHIPS_SPRITE_COUNT"}, "ships.h", true}, {{"", "sprites"}, "ships.h", true},
      {{"fonc\u00E9", "fonc"}, "ships.h", false},     {{"a", "b"}, "8bit.h", false},
  };
  const std::string picture = write("three.bmp", sheet(16));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names[0] + " " + c.names[1] + " " + c.header);
    std::vector<std::string> args{"--size", "16", "--lang", "c", "--header", path(c.header)};
    ConvertSettings settings;
    settings.size = SpriteSize::Small;
    settings.naming = NamingMode::PerSprite;
    settings.notation.kind = OutputKind::C;
    for (const std::string& name : c.names) {
      args.insert(args.end(), {"--sprite-name", name});
      settings.spriteNames.push_back(name);
    }
    args.insert(args.end(), {"-o", path("three.c"), picture});
    const ChildResult made = runChild(kProgram, args);
    EXPECT_EQ(made.exitStatus, c.clash ? 1 : 0) << made.err;
    EXPECT_EQ(made.err.find("deviennent le même identificateur") != std::string::npos, c.clash)
        << made.err;
    settings.cHeader = c.header;
    const test::ColourSource blank(16, 48);
    ConversionObserver quiet;
    write("three.c", convertSheet(blank, 3, settings, quiet));
    write(c.header, cHeaderText(settings, 3, c.header));
    const ChildResult compiled =
        runChild(*gcc, {"-std=c99", "-c", "-o", path("three.o"), path("three.c")});
    EXPECT_EQ(compiled.exitStatus != 0, c.clash) << compiled.err;
    EXPECT_EQ(!cNameClashes(settings, 3, c.header).empty(), c.clash);
  }
}

// Notation options that cannot go together, refused before the picture is read.
TEST(NotationOptions, RefusedCombinations) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--radix", "oct"}, "--radix: valeur invalide « oct » (bin, hex ou dec)"},
      {{"--syntax", "intel"}, "--syntax: valeur invalide « intel » (motorola ou gnu)"},
      {{"--binary"},
       "--binary écrit des octets: indiquez -o FICHIER, ou -o - si la sortie standard va dans "
       "un fichier ou un tube"},
      {{"--binary", "--lang", "c", "-o", "x"},
       "--binary et --lang c s'excluent: choisissez l'un "
       "des deux"},
      {{"--binary", "--radix", "hex", "-o", "x"}, "--radix ne s'applique pas avec --binary"},
      {{"--lang", "c", "--syntax", "gnu"}, "--syntax ne s'applique pas avec --lang c"},
      {{"--header", "x.h"}, "--header ne s'applique qu'avec --lang c"},
      {{"--lang", "c", "--header", "-"},
       "--header écrit dans un fichier, pas sur la sortie standard: indiquez --header FICHIER.h"},
      {{"--reverse", "--radix", "hex"}, "--radix ne s'applique pas avec --reverse"},
      {{"--reverse", "--binary", "--masked"},
       "--reverse --binary: indiquez --size 16 (et --masked) ou --size 32 (et --format)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("missing.bmp");
    const ChildResult r = runChild(kProgram, args);
    EXPECT_EQ(r.exitStatus, 2) << c.message;
    EXPECT_EQ(r.err, "ky-convert: " + c.message + " (voir ky-convert --help)\n");
  }
}

// Raw bytes are not written onto a terminal, even with -o -: told on a pseudo-terminal.
TEST(BinaryOutput, RefusedOntoATerminalWrittenIntoAPipe) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string terminal = ::ptsname(master);
  const std::string picture = ::testing::TempDir() + "/ky-binary-terminal.bmp";
  std::ofstream(picture, std::ios::binary) << sheet(16);
  const std::vector<std::string> args{"--size", "16", "--binary", "-o", "-", picture};

  ChildOptions onTerminal;
  onTerminal.stdoutPath = terminal;
  const ChildResult refused = runChild(kProgram, args, onTerminal);
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(refused.err,
            "ky-convert: sortie standard: --binary n'écrit pas sur un terminal: redirigez la "
            "sortie ou indiquez -o FICHIER\n");
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  char byte;
  EXPECT_LT(::read(master, &byte, 1), 1) << "bytes reached the terminal";

  const ChildResult piped = runChild(kProgram, args);
  EXPECT_EQ(piped.exitStatus, 0) << piped.err;
  EXPECT_EQ(piped.out.size(), 3u * 16 * 4);
  ::close(master);
  std::filesystem::remove(picture);
}

// The names GNU as refuses are the names warned about under --syntax gnu, and only those.
TEST(GnuLabels, WarnedAboutExactlyWhenTheAssemblerRefusesThem) {
  const std::optional<std::string> as = findTool("m68k-linux-gnu-as");
  if (!as) GTEST_SKIP() << "m68k-linux-gnu-as not installed";
  const std::string folder = ::testing::TempDir();
  const std::string picture = folder + "/ky-gnu-labels.bmp";
  std::ofstream(picture, std::ios::binary) << sheet(16);
  for (const char* name : {"hero", "fonc\u00E9", "_x", ".x", "$x", "a.b$c", "a-b", "1ab", "a|b",
                           "a#b", "a b", "a;b", "a@b", "a+b", "a(b", "a/b", "a%b"}) {
    SCOPED_TRACE(name);
    const ChildResult text = runChild(kProgram, {"--size", "16", "--syntax", "gnu", "--sprite-name",
                                                 name, "--comment", "c", picture});
    ASSERT_EQ(text.exitStatus, 0);
    const std::string source = folder + "/ky-gnu-labels.s";
    std::ofstream(source, std::ios::binary) << text.out;
    const ChildResult assembled = runChild(*as, {"-o", source + ".o", source});
    const bool warned = text.err.find("ne s'assemblera pas") != std::string::npos;
    EXPECT_EQ(warned, assembled.exitStatus != 0) << text.err << assembled.err;
  }
  for (const char* file : {"/ky-gnu-labels.bmp", "/ky-gnu-labels.s", "/ky-gnu-labels.s.o"})
    std::filesystem::remove(folder + file);
}

const auto layoutName = [](const auto& layout) { return std::string(layout.param.label); };
INSTANTIATE_TEST_SUITE_P(Layouts, NotationsFixture, ::testing::ValuesIn(kLayouts), layoutName);
INSTANTIATE_TEST_SUITE_P(Layouts, NotationsTest, ::testing::ValuesIn(kLayouts), layoutName);

}  // namespace
}  // namespace ky::test
