// `ky-convert --reverse` run as a user would: picture → text → picture, refusals, usage errors, and
// `-o -` in both directions.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "picture/formats/bmp_decoder.h"
#include "tests/cli/child_process.h"
#include "tests/cli/scratch_folder.h"
#include "tests/cli/test_bitmap.h"

namespace ky::test {
namespace {

// Runs the built converter as a child process and judges it by what a caller sees: exit status,
// the two output streams and the files left in the fixture's scratch folder. The round-trip cases
// turn a seeded random sheet into text and back, then compare pixels through the picture decoder
// and texts byte for byte. The refusal, usage and `-o -` cases are tables of arguments and exact
// French messages, run by one parameterised body per table. A pseudo-terminal stands in for a
// user's screen where the kind of output decides the result.
const std::string kProgram = KY_CONVERT_PATH;
constexpr std::uint32_t kMagenta = 0xFF00FF;

// Test names from the cases' own.
const auto caseName = [](const auto& info) { return std::string(info.param.name); };

// The head is taken by value, so a braced list can be given for it and the case tables stay
// unchanged. Calls nest from the inside out: joined({"--reverse"}, joined(c.args, {"-"})) gives
// --reverse, then the case's options, then the dash.
std::vector<std::string> joined(std::vector<std::string> head,
                                const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Ends each line with LF alone, including the last, so that blocks and titles can be concatenated
// directly. rows(2, " dc.w 0") gives " dc.w 0\n dc.w 0\n".
std::string rows(int n, std::string_view line) {
  std::string out;
  for (int i = 0; i < n; ++i) out.append(line).append("\n");
  return out;
}

struct Sheet {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> colours;  // row after row

  // The index is not checked, so x must stay below width and y below height. In a sheet 16 wide,
  // at(1, 2) reads element 2 * 16 + 1 = 33.
  std::uint32_t at(int x, int y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
  std::string bitmap() const {
    return makeBitmap24(width, height, [this](int x, int y) { return at(x, y); });
  }
};

// 2 to 5 sprites of the four shades and two colours that are transparent, at random.
Sheet randomSheet(int edge, std::uint32_t seed) {
  // The seed fixes the generator, so with the same standard library a case gets the same sheet on
  // each run and a failure can be repeated.
  constexpr std::uint32_t kChoices[] = {kBmpBlack, kBmpWhite, kBmpLight,
                                        kBmpDark,  kBmpRed,   kBmpNearGray};
  std::mt19937 random(seed);
  // The height is a whole number of square sprites. A cut last sprite would come back from the
  // text filled up to a full one, and the height check of expectPixels would then fail. With edge
  // 16 and a draw of 3 the sheet is 16×48.
  Sheet sheet{edge, edge * std::uniform_int_distribution(2, 5)(random), {}};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kChoices) - 1);
  for (int i = 0; i < sheet.width * sheet.height; ++i)
    sheet.colours.push_back(kChoices[pick(random)]);
  return sheet;
}

// Only exact values count: kBmpNearGray is not a shade, so the tests expect it to be transparent,
// just like kBmpRed.
bool isShade(std::uint32_t colour) {
  return colour == kBmpBlack || colour == kBmpWhite || colour == kBmpLight || colour == kBmpDark;
}

// The bitmap --reverse wrote holds `expected`'s shades, and for every other colour magenta where
// the layout keeps a mask, white where it cannot.
void expectPixels(const std::string& bitmap, const Sheet& expected, bool masked) {
  const Picture picture =
      decodeBmp(std::span(reinterpret_cast<const std::uint8_t*>(bitmap.data()), bitmap.size()));
  // The sizes are checked before the loop, whose bounds come from the expected sheet. A failed
  // ASSERT leaves this helper only: the calling test is marked failed but goes on to its next
  // line.
  ASSERT_EQ(picture.width(), expected.width);
  ASSERT_EQ(picture.height(), expected.height);
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const std::uint32_t colour = expected.at(x, y);
      // The original transparent colour cannot be recovered, as the text holds no trace of it. A
      // red pixel is thus wanted as magenta from a masked layout and as white from an unmasked
      // one, while black is wanted as black from both.
      const std::uint32_t want = isShade(colour) ? colour : masked ? kMagenta : kBmpWhite;
      ASSERT_EQ(static_cast<std::uint32_t>(picture.point(x, y)), want) << x << "," << y;
    }
  }
}

// ---- picture → text → picture → text ---------------------------------------------------------

struct RoundTrip {
  const char* name;
  int edge;
  // Says whether the text keeps a mask, not whether --masked is given: it is true for the Graphlib
  // cases, whose third block is the mask, and false for the Genlib ones.
  bool masked;
  std::uint32_t seed;
  std::vector<std::string> forward;  // the layout, names, comments, size lines
  std::vector<std::string> reverse;  // the same layout told to --reverse
};

// GoogleTest finds this overload by argument-dependent lookup and shows a failing case by its
// name. Without it, a struct with no printer is shown as raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) {
  *os << c.name;
}

class RoundTripTest : public ScratchFolder, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, SameTextByteForByte) {
  const RoundTrip& c = GetParam();
  const Sheet sheet = randomSheet(c.edge, c.seed);
  const std::string text = path("sheet.s");
  const ChildResult forward =
      runChild(kProgram, joined(c.forward, {write("sheet.bmp", sheet.bitmap()), "-o", text}));
  ASSERT_EQ(forward.exitStatus, 0) << forward.err;

  // The layout found from the text alone.
  const std::string back = path("back.bmp");
  // No layout option is given here on purpose of the check: size, mask and format have to come
  // from the lines of the text. The bitmap is then compared with the sheet the text was made from,
  // not with another output of the program.
  const ChildResult reverse = runChild(kProgram, {"--reverse", text, "-o", back});
  ASSERT_EQ(reverse.exitStatus, 0) << reverse.err;
  EXPECT_EQ(reverse.err, "");
  EXPECT_EQ(reverse.out, "");
  const std::string bitmap = read(back);
  expectPixels(bitmap, sheet, c.masked);

  // The forward options are given again because names, comments and size lines are not in the
  // bitmap. Only with them can the second text equal the first byte for byte.
  const ChildResult again = runChild(kProgram, joined(c.forward, {back}));
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_EQ(again.out, read(text));

  // The layout told agrees with the text: the same bitmap, from standard input to standard output.
  ChildOptions fromText;
  fromText.stdinPath = text;
  const ChildResult told =
      runChild(kProgram, joined({"--reverse"}, joined(c.reverse, {"-"})), fromText);
  EXPECT_EQ(told.exitStatus, 0) << told.err;
  EXPECT_EQ(told.err, "");
  EXPECT_EQ(told.out, bitmap);
  // Three runs have written by now, and only the input and the two requested outputs may be there.
  // A leftover temporary file would show up as a fourth entry.
  EXPECT_EQ(entries(), (std::set<std::string>{"sheet.bmp", "sheet.s", "back.bmp"}));
}

// The options told to --reverse go from none, through one that settles the layout (--masked
// alone), to the full set. Each case has its own seed and therefore its own sheet. The layout is
// given by both the text and the options, so the two must agree without a warning.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RoundTripTest,
    ::testing::Values(
        RoundTrip{"Masked16Named",
                  16,
                  true,
                  1,
                  {"--size", "16", "--masked", "--name", "ship", "--comment", "vaisseau"},
                  {"--size", "16", "--masked"}},
        RoundTrip{"Masked16PerSprite",
                  16,
                  true,
                  2,
                  {"--size", "16", "--masked", "--sprite-name", "a", "--sprite-name", "b2"},
                  {"--masked"}},
        RoundTrip{"Unmasked16CommentOnly",
                  16,
                  false,
                  3,
                  {"--size", "16", "--name", "", "--comment", "boss"},
                  {"--size", "16"}},
        RoundTrip{"Unmasked16Unnamed", 16, false, 4, {"--size", "16", "--name", ""}, {}},
        RoundTrip{"GraphlibNamedSizeLines",
                  32,
                  true,
                  5,
                  {"--name", "hero", "--comment", "walk", "--size-lines"},
                  {"--format", "graphlib"}},
        RoundTrip{"GraphlibUnnamed", 32, true, 6, {"--name", ""}, {"--size", "32"}},
        RoundTrip{"GenlibPerSpriteSizeLines",
                  32,
                  false,
                  7,
                  {"--format", "genlib", "--size-lines", "--sprite-name", "g"},
                  {"--size", "32", "--format", "genlib"}},
        RoundTrip{"GenlibNamedComment",
                  32,
                  false,
                  8,
                  {"--format", "genlib", "--name", "s1", "--comment", "dé"},
                  {"--format", "genlib"}}),
    caseName);

using ReverseTest = ScratchFolder;

// Typed by hand: upper case, hex, decimal, LF, spaces, a label without a colon, both comments.
TEST_F(ReverseTest, HandWrittenTextGivesThePixelsItSays) {
  std::string text = "* ship, by hand\nship\n";
  // mask, dark plane, light plane
  text += "  DC.W $8000,32768,%1000000000000000 ; black, then transparent\n";
  // The leftmost pixel is the highest bit. 49152 is $C000, so the mask shows pixels 0 and 1. The
  // dark plane is 0 and the light plane, $4000, holds pixel 1 alone: pixel 0 is white and pixel 1
  // is light gray.
  text += "\tdc.w 49152,0,$4000\n";  // white, light gray, transparent
  text += rows(14, " dc.w 0,0,0");
  const ChildResult r = runChild(kProgram, {"--reverse", write("ship.s", text)});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  // Red stands for any transparent colour here, since expectPixels turns a colour that is no shade
  // into magenta for a masked layout. Index 16 below is the first pixel of the second row.
  Sheet expected{16, 16, std::vector<std::uint32_t>(16 * 16, kBmpRed)};
  expected.colours[0] = kBmpBlack;
  expected.colours[16] = kBmpWhite;
  expected.colours[17] = kBmpLight;
  expectPixels(r.out, expected, true);
}

// Texts large enough for the threads to start (over 1 MiB): the bitmap of one thread on any
// number of them, and a fault far into the text refused at the same line.
TEST_F(ReverseTest, ThreadsGiveTheBitmapAndTheRefusalOfOneThread) {
  std::mt19937 random(3);
  // Values stay below 65536 so that dc.w accepts them; the dc.l lines below use the same range,
  // which leaves their upper 16 bits at zero. The fixed seed makes the two texts the same on each
  // run.
  const auto value = [&random] { return std::to_string(random() % 0x10000); };
  std::string masked16 = "ship:\n";
  // A line takes about 23 bytes (6 for the directive, three numbers of up to 5 digits, two commas
  // and the line end), so 48,000 of them come to a little over 1.1 million bytes, past the 1 MiB
  // named above. Fewer sprites could leave the threads unused.
  for (int i = 0; i < 16 * 3000; ++i)
    masked16 += " dc.w " + value() + "," + value() + "," + value() + "\n";
  std::string graphlib;
  for (const char* title : {"clair:\n", "foncé:\n", "mask:\n"}) {
    graphlib += title;
    for (int i = 0; i < 32 * 1200; ++i) graphlib += " dc.l " + value() + "\n";
  }
  for (const std::string& content : {masked16, graphlib}) {
    const std::string text = write("big.s", content);
    const ChildResult one = runChild(kProgram, {"--reverse", "-j", "1", text});
    ASSERT_EQ(one.exitStatus, 0) << one.err;
    // The last entry is empty: it passes no thread option and so checks the program's default as
    // well.
    for (const std::vector<std::string>& threads :
         {std::vector<std::string>{"-j", "4"}, {"--jobs=3"}, {}}) {
      const ChildResult many = runChild(kProgram, joined({"--reverse"}, joined(threads, {text})));
      EXPECT_EQ(many.exitStatus, 0) << many.err;
      // Compared inside EXPECT_TRUE because EXPECT_EQ would print both bitmaps in full when they
      // differ.
      EXPECT_TRUE(many.out == one.out);
    }
    std::string faulty = content;
    // Looks for the first line end from three quarters of the text on and inserts just after it,
    // so the extra line stands on its own between two good ones. Two dc.w values fit neither the
    // three-value lines of the first text nor the dc.l lines of the second.
    faulty.insert(faulty.find('\n', faulty.size() * 3 / 4) + 1, " dc.w 1,2\n");
    const std::string bad = write("bad.s", faulty);
    const ChildResult badOne = runChild(kProgram, {"--reverse", "-j", "1", bad});
    const ChildResult badMany = runChild(kProgram, {"--reverse", "-j", "4", bad});
    EXPECT_EQ(badOne.exitStatus, 1);
    EXPECT_EQ(badMany.exitStatus, 1);
    EXPECT_EQ(badMany.out, "");
    EXPECT_EQ(badMany.err, badOne.err);
  }
}

// ---- refused texts ---------------------------------------------------------------------------

std::string graphlibBlocks(int clair, int fonce, int mask) {
  return "clair:\n" + rows(clair, " dc.l 1") + "foncé:\n" + rows(fonce, " dc.l 1") + "mask:\n" +
         rows(mask, " dc.l 1");
}

struct Refusal {
  const char* name;
  std::string text;
  std::vector<std::string> args;  // before the text
  std::string message;            // after "ky-convert: FILE:"
};

void PrintTo(const Refusal& c, std::ostream* os) {
  *os << c.name;
}

class ReverseRefusalTest : public ScratchFolder, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ReverseRefusalTest, OneLineWithFileAndLineNothingWritten) {
  const Refusal& c = GetParam();
  const std::string text = write("sheet.s", c.text);
  // An older output is put in place first, so the test can tell a file left alone from one that
  // was emptied or replaced before the refusal.
  const std::string out = write("sheet.bmp", "old picture");
  const ChildResult r =
      runChild(kProgram, joined({"--reverse"}, joined(c.args, {text, "-o", out})));
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ky-convert: " + text + ":" + c.message + "\n");
  EXPECT_EQ(read(out), "old picture");
  EXPECT_EQ(entries(), (std::set<std::string>{"sheet.s", "sheet.bmp"}));

  ChildOptions input;
  // The same text goes through standard input, where the message must keep its line number and
  // change only the name in front of it.
  input.input = c.text;
  const ChildResult piped = runChild(kProgram, joined({"--reverse"}, joined(c.args, {"-"})), input);
  EXPECT_EQ(piped.exitStatus, 1);
  EXPECT_EQ(piped.out, "");
  EXPECT_EQ(piped.err, "ky-convert: entrée standard:" + c.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReverseRefusalTest,
    ::testing::Values(
        Refusal{"Empty", "", {}, "1: texte vide"},
        Refusal{
            "Illegible", "ship:\n dc.w 1,2,3\n dc.w 1,2,%3\n", {}, "3: valeur illisible « %3 »"},
        Refusal{"Negative", " dc.w 1,0\n dc.w -1,0\n", {}, "2: valeur illisible « -1 »"},
        Refusal{"TooWide",
                " dc.w $10000,0\n",
                {},
                "1: valeur « $10000 » trop grande pour dc.w (16 bits)"},
        Refusal{"UnknownDirective", " dc.w 1,0\n dc.x 1,0\n", {}, "2: directive inconnue « dc.x »"},
        Refusal{"NotWholeSprites",
                rows(17, " dc.w 1,0"),
                {},
                "17: 17 lignes de sprite: pas un multiple de 16"},
        Refusal{"GraphlibBlocksDiffer",
                graphlibBlocks(32, 32, 31),
                {},
                "67: bloc « mask: » de 31 lignes, « clair: » en a 32"}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    AgainstTheOptions, ReverseRefusalTest,
    ::testing::Values(
        Refusal{"Masked16As32",
                rows(16, " dc.w 1,2,3"),
                {"--size", "32"},
                "1: ligne au format 16×16 masqué, mais 32×32 demandé"},
        Refusal{"Unmasked16AsMasked",
                rows(16, " dc.w 1,2"),
                {"--masked"},
                "1: 2 valeurs dans une ligne dc.w, 3 attendues (16×16 masqué)"},
        Refusal{"GraphlibAs16",
                graphlibBlocks(32, 32, 32),
                {"--size", "16"},
                "2: ligne au format 32×32 Graphlib, mais 16×16 demandé"},
        Refusal{"GenlibAsGraphlib",
                rows(32, " dc.w 1,2,3,4"),
                {"--format", "graphlib"},
                "1: ligne hors des blocs « clair: », « foncé: », « mask: » (32×32 Graphlib)"}),
    caseName);

// ---- usage errors ----------------------------------------------------------------------------

struct Usage {
  const char* name;
  std::vector<std::string> args;  // "@" is a valid text
  std::string message;            // the line after "ky-convert: ", before the pointer to --help
};

void PrintTo(const Usage& c, std::ostream* os) {
  *os << c.name;
}

class ReverseUsageTest : public ScratchFolder, public ::testing::WithParamInterface<Usage> {};

TEST_P(ReverseUsageTest, OneLineExitTwoNothingWritten) {
  const std::string text = write("sheet.s", rows(16, " dc.w 1,2,3"));
  // The output option is added to each case, so the check of the folder's entries has something to
  // find if the program opens its output before it has judged the arguments. In NoText, -o and its
  // value must not be taken for the text.
  std::vector<std::string> args = joined(GetParam().args, {"-o", path("sheet.bmp")});
  for (std::string& a : args) {
    if (a == "@") a = text;
  }
  const ChildResult r = runChild(kProgram, args);
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ky-convert: " + GetParam().message + " (voir ky-convert --help)\n");
  EXPECT_EQ(entries(), (std::set<std::string>{"sheet.s"}));
}

// Several cases put the clashing option before --reverse, or --reverse last, so the clash has to
// be judged on the whole command line and not while options are being read.
INSTANTIATE_TEST_SUITE_P(
    Reverse, ReverseUsageTest,
    ::testing::Values(
        Usage{"Name", {"--reverse", "--name", "x", "@"}, "--name ne s'applique pas avec --reverse"},
        Usage{"SpriteName",
              {"--sprite-name", "x", "--reverse", "@"},
              "--sprite-name ne s'applique pas avec --reverse"},
        Usage{"Comment",
              {"--reverse", "--comment=x", "@"},
              "--comment ne s'applique pas avec --reverse"},
        Usage{"SizeLines",
              {"--reverse", "--size", "32", "--size-lines", "@"},
              "--size-lines ne s'applique pas avec --reverse"},
        Usage{
            "Strict", {"--strict", "@", "--reverse"}, "--strict ne s'applique pas avec --reverse"},
        Usage{"Colours",
              {"--reverse", "--colours", "@"},
              "--colours ne s'applique pas avec --reverse"},
        Usage{"MaskedAt32",
              {"--reverse", "--size", "32", "--masked", "@"},
              "--masked ne s'applique qu'avec --size 16"},
        Usage{"FormatAt16",
              {"--reverse", "--format", "genlib", "--size", "16", "@"},
              "--format ne s'applique qu'avec --size 32"},
        Usage{"MaskedWithFormat",
              {"--reverse", "--masked", "--format", "graphlib", "@"},
              "--masked ne s'applique qu'avec --size 16"},
        Usage{"BadSize",
              {"--reverse", "--size", "24", "@"},
              "--size: valeur invalide « 24 » (16 ou 32)"},
        Usage{"WithAValue",
              {"--reverse=yes", "@"},
              "--reverse n'accepte pas de valeur: écrivez --reverse seul"},
        Usage{"NoText", {"--reverse"}, "aucun texte indiqué"},
        Usage{"TwoTexts",
              {"--reverse", "@", "more.s"},
              "un seul texte attendu, mais aussi « more.s »"}),
    caseName);

// ---- a terminal ------------------------------------------------------------------------------

// The terminal end of a fresh pseudo-terminal, and reading what reached it.
class Terminal {
 public:
  Terminal() {
    // O_NOCTTY keeps the new terminal from becoming the test process's controlling one. O_NONBLOCK
    // makes a read of an empty terminal return at once, which shown() needs in order to end.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
      ADD_FAILURE() << "no pseudo-terminal";
  }
  ~Terminal() {
    if (master_ >= 0) ::close(master_);
  }
  // The object owns its descriptor; a copy would close the same number a second time.
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // ptsname returns a pointer to storage that a later call may overwrite, so the name is copied
  // into a string at once. If no terminal could be opened, /dev/null keeps the path usable while
  // the failure is already recorded.
  std::string path() const { return master_ >= 0 ? ::ptsname(master_) : "/dev/null"; }
  std::string shown() const {
    std::string bytes;
    char buffer[4096];
    // Stops at the first read that gives nothing or fails, as a non-blocking read of a drained
    // terminal does. The bytes are consumed, so a second call returns only what was written since
    // the first.
    for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
  }

 private:
  int master_ = -1;
};

TEST_F(ReverseTest, NoBitmapToATerminalUnlessAskedWithDashO) {
  const std::string text = write("t.s", rows(16, " dc.w 1,2"));
  Terminal terminal;
  ChildOptions toTerminal;
  toTerminal.stdoutPath = terminal.path();
  const ChildResult refused = runChild(kProgram, {"--reverse", text}, toTerminal);
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(refused.err,
            "ky-convert: sortie standard: c'est un terminal, le bitmap n'y est pas écrit; "
            "indiquez -o FICHIER (ou -o - pour l'y écrire quand même)\n");
  EXPECT_EQ(terminal.shown(), "");

  const ChildResult forced = runChild(kProgram, {"--reverse", text, "-o", "-"}, toTerminal);
  EXPECT_EQ(forced.exitStatus, 0) << forced.err;
  // Only the two opening letters are compared: a terminal may turn LF into CR LF on output, so the
  // rest need not match the bitmap byte for byte.
  EXPECT_TRUE(terminal.shown().starts_with("BM"));
  // Neither a pipe nor a file is a terminal.
  EXPECT_EQ(runChild(kProgram, {"--reverse", text}).exitStatus, 0);
}

// ---- -o - ------------------------------------------------------------------------------------

struct DashOutput {
  const char* name;
  std::vector<std::string> args;  // "@" is the input, in the scratch folder
  bool reverse;
};

void PrintTo(const DashOutput& c, std::ostream* os) {
  *os << c.name;
}

class DashOutputTest : public ScratchFolder, public ::testing::WithParamInterface<DashOutput> {};

// Run from the scratch folder, where a file named "-" would land.
TEST_P(DashOutputTest, IsStandardOutput) {
  const DashOutput& c = GetParam();
  const Sheet sheet = randomSheet(16, 9);
  const std::string input =
      c.reverse ? write("in", rows(32, " dc.w 1,2,3")) : write("in", sheet.bitmap());
  std::vector<std::string> args = c.args;
  for (std::string& a : args) {
    if (a == "@") a = input;
  }
  // The reference run has no output option at all; each spelling of `-o -` must give the same
  // bytes and the same warnings as it does.
  const ChildResult plain = runChild(kProgram, {c.reverse ? "--reverse" : "--size=16", input});
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  // With sh -c, the first argument after the script becomes $0, here the folder, and the rest
  // become "$@", here the program and its arguments. Passing them this way avoids quoting them
  // inside the script, and exec lets the program's own exit status reach the test.
  const ChildResult r = runChild(
      "/bin/sh", joined({"-c", "cd \"$0\" && exec \"$@\"", dir_.string(), kProgram}, args));
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, plain.err);  // the random sheets' near gray is warned about, the same way
  EXPECT_EQ(r.out, plain.out);
  EXPECT_EQ(entries(), (std::set<std::string>{"in"}));
}

// ForwardLastWins gives two outputs: the later one counts, and x.s must not be created. The joined
// forms, --output=- and -o-, check that a lone dash is understood as a value there too.
INSTANTIATE_TEST_SUITE_P(
    BothWays, DashOutputTest,
    ::testing::Values(
        DashOutput{"Forward", {"--size", "16", "@", "-o", "-"}, false},
        DashOutput{"ForwardLastWins", {"-o", "x.s", "--size", "16", "@", "--output=-"}, false},
        DashOutput{"Reverse", {"--reverse", "@", "-o", "-"}, true},
        DashOutput{"ReverseJoined", {"-o-", "--reverse", "@"}, true}),
    caseName);

}  // namespace
}  // namespace ky::test
