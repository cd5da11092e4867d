// Runs the built ky-convert as a user or a Makefile would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/cli/scratch_folder.h"
#include "tests/cli/strict_form.h"
#include "tests/cli/test_bitmap.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/picture/gif_fixture.h"

namespace ky::test {
namespace {

namespace fs = std::filesystem;

// Checks the converter from outside: small pictures are built in memory, written to a scratch
// folder or piped in, and the child's exit status, output, messages, signal and peak memory are
// compared with what is expected. Exact texts are assembled from line helpers that end lines with
// CR LF, and tables of cases feed the parameterised tests, where "@" stands for the path of the
// picture. Exit 2 is expected for a wrong command line and exit 1 for a picture or output that
// fails. Later tests cover output through links and pipes, interruption by signals, thread counts,
// and limits on memory and address space.
const std::string kProgram = KY_CONVERT_PATH;

// ---- pictures --------------------------------------------------------------------------------

enum class Sheet {
  // The numbers are width × height in pixels. In the two Row0 sheets the first row holds the
  // shades, so the expected text has one telling line per sprite plane and zeros after it; the
  // Blank sheets are red throughout.
  Row0x16x32,
  Shades16x32,  // Row0x16x32 without its near gray: the same text, no colour warning
  Row0x32x64,
  Blank16x32,
  Blank16x48,
  Blank16x40,
  Blank40x64,
  Blank40x40
};

std::string sheetBytes(Sheet sheet) {
  switch (sheet) {
    case Sheet::Row0x16x32:
    case Sheet::Shades16x32:
      // The lambda serves two sheets that differ at x 4 of the first row only: near gray in one,
      // plain red in the other. Both are transparent there, so the same golden text fits the two
      // and only the warning differs.
      return makeBitmap24(16, 32, [sheet](int x, int y) {
        if (y != 0) return kBmpRed;
        switch (x) {
          case 0:
            return kBmpBlack;
          case 1:
            return kBmpWhite;
          case 2:
            return kBmpLight;
          case 3:
            return kBmpDark;
          case 4:
            return sheet == Sheet::Row0x16x32 ? kBmpNearGray : kBmpRed;
          default:
            return kBmpRed;
        }
      });
    // Shades at x 16 and x 31 put bits at both ends of the right half, which a mistake in joining
    // two 16-bit halves would move or lose. Column 5 is near gray in each row but the first, which
    // makes 64 - 1 = 63 pixels for the warning to count.
    case Sheet::Row0x32x64:
      return makeBitmap24(32, 64, [](int x, int y) {
        if (y != 0) return x == 5 ? kBmpNearGray : kBmpRed;
        switch (x) {
          case 0:
          case 16:
            return kBmpBlack;
          case 1:
            return kBmpWhite;
          case 2:
            return kBmpLight;
          case 3:
          case 31:
            return kBmpDark;
          default:
            return kBmpRed;
        }
      });
    case Sheet::Blank16x32:
      return makeBitmap24(16, 32, [](int, int) { return kBmpRed; });
    case Sheet::Blank16x48:
      return makeBitmap24(16, 48, [](int, int) { return kBmpRed; });
    case Sheet::Blank16x40:
      return makeBitmap24(16, 40, [](int, int) { return kBmpRed; });
    case Sheet::Blank40x64:
      return makeBitmap24(40, 64, [](int, int) { return kBmpRed; });
    case Sheet::Blank40x40:
      return makeBitmap24(40, 40, [](int, int) { return kBmpRed; });
  }
  // Reached only by a value that is none of the enumerators, since each of them returns above. The
  // result is then an empty string, not a picture.
  return {};
}

// ---- expected text ---------------------------------------------------------------------------

// Each line followed by CR LF.
std::string lines(std::initializer_list<std::string_view> items) {
  // The views may point into temporary strings built in the call, as those live until the end of
  // the full expression; this function copies them before returning. An empty item gives a blank
  // line, which is how the golden texts write the gap between unnamed sprites.
  std::string out;
  for (std::string_view line : items) out.append(line).append("\r\n");
  return out;
}

// Uses the CR LF that the program writes, unlike hand-made input texts, which may end lines with
// LF alone.
std::string repeat(int n, std::string_view line) {
  std::string out;
  for (int i = 0; i < n; ++i) out.append(line).append("\r\n");
  return out;
}

constexpr std::string_view kZero16Masked =
    " dc.w\t%0000000000000000,%0000000000000000,%0000000000000000";
// Without a mask a row has two words, the dark plane and then the light one. The masked form above
// puts the mask in front of them.
constexpr std::string_view kZero16 = " dc.w\t%0000000000000000,%0000000000000000";
constexpr std::string_view kZero32 = " dc.l\t%00000000000000000000000000000000";
// A Genlib row is two pairs of words: dark and light for the left 16 pixels, then dark and light
// for the right 16.
constexpr std::string_view kZeroGenlib =
    " dc.w\t%0000000000000000,%0000000000000000,%0000000000000000,%0000000000000000";

std::string masked16Golden() {
  // The first four pixels are black, white, light and dark. The mask has a bit for each of them
  // (1111), the dark plane has black and dark (1001) and the light plane has black and light
  // (1010). The near gray at x 4 is transparent and so leaves a zero in all three words.
  return lines({"sprite1:", " dc.w\t%1111000000000000,%1001000000000000,%1010000000000000"}) +
         repeat(15, kZero16Masked) + lines({"sprite2:"}) + repeat(16, kZero16Masked);
}

// PNG files made here with zlib, a row at a time, so that large ones need no large buffer.
std::string be32(std::uint32_t v) {
  // PNG stores its integers with the highest byte first, whatever the order of the machine: 16
  // becomes the bytes 00 00 00 10.
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

std::string pngChunk(const std::string& type, const std::string& data) {
  // The checksum of a chunk covers its type and its data, while the length in front counts the
  // data alone. Building the two as one string lets a single crc32 call cover them.
  const std::string body = type + data;
  const auto crc = static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc);
}

// An RGBA PNG whose rows are given by row(y), compressed a row at a time and handed to put() an
// IDAT chunk at a time, so that a large one is never held whole.
void streamPng(std::uint32_t width, std::uint32_t height,
               const std::function<std::string(std::uint32_t)>& row,
               const std::function<void(const std::string&)>& put) {
  // The string lengths are given because the last header bytes include zeros, at which a plain
  // literal would end. Those five bytes say 8 bits a channel, RGBA, and the standard compression
  // and filter with no interlacing.
  put(std::string("\x89PNG\r\n\x1A\n", 8) +
      pngChunk("IHDR", be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5)));
  // Zero initialisation matters: zlib reads the allocator fields in deflateInit and uses its own
  // allocator when they are null.
  z_stream z{};
  deflateInit(&z, Z_BEST_SPEED);
  std::string buffer(1 << 16, '\0');
  // Runs one turn past the last row. That turn has no input and passes Z_FINISH, which makes
  // deflate write out what it still holds and close the stream.
  for (std::uint32_t y = 0; y <= height; ++y) {
    // Each PNG row starts with a byte naming its filter, and zero means none. The string must
    // outlive the inner loop, as the stream keeps a pointer into it until the input is used up.
    std::string in = y < height ? std::string(1, '\0') + row(y) : std::string();
    z.next_in = reinterpret_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    // A full output buffer means that deflate may have more to give, so it is called again with
    // the same input until it leaves room in the buffer. Turns that produce nothing are common, as
    // deflate gathers rows first, and these write no chunk.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer.data());
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
      if (z.avail_out != buffer.size())
        put(pngChunk("IDAT", buffer.substr(0, buffer.size() - z.avail_out)));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  put(pngChunk("IEND", ""));
}

std::string png(std::uint32_t width, std::uint32_t height,
                const std::function<std::string(std::uint32_t)>& row) {
  // Gathers the pieces of streamPng in memory, which suits small files. The row function may
  // return fewer bytes than the width needs, so a file that declares more than it holds can be
  // made the same way.
  std::string file;
  streamPng(width, height, row, [&](const std::string& piece) { file += piece; });
  return file;
}

std::string graphlibHeroGolden() {
  std::string out;
  const char* titles[] = {"clair:", "foncé:", "mask:"};
  const char* planes[] = {"c", "f", "m"};
  // The bits can be checked against the first row of Row0x32x64. Black at x 0 and 16 is in both
  // planes, light at x 2 in the first, dark at x 3 and 31 in the second. White at x 1 appears only
  // in the mask, which is the sum of all the visible pixels.
  const char* firstRows[] = {" dc.l\t%10100000000000001000000000000000",
                             " dc.l\t%10010000000000001000000000000001",
                             " dc.l\t%11110000000000001000000000000001"};
  // Each turn writes one whole plane for both sprites, so b indexes the three arrays together. The
  // two line ends come between blocks and not after the last one, which a byte-for-byte comparison
  // would notice.
  for (int b = 0; b < 3; ++b) {
    if (b > 0) out += "\r\n\r\n";
    const std::string p = planes[b];
    out += lines(
        {titles[b], "hero1" + p + ":        ; " + p + " walk n°1", " dc.w\t32,4", firstRows[b]});
    // The first sprite already has its telling row, so 31 blank ones complete its 32; the second
    // sprite is blank and needs the full 32.
    out += repeat(31, kZero32);
    out += lines({"hero2" + p + ":        ; " + p + " walk n°2", " dc.w\t32,4"});
    out += repeat(32, kZero32);
  }
  return out;
}

std::string graphlibUnnamedGolden() {
  std::string out;
  const char* titles[] = {"clair:", "foncé:", "mask:"};
  const char* firstRows[] = {" dc.l\t%10100000000000001000000000000000",
                             " dc.l\t%10010000000000001000000000000001",
                             " dc.l\t%11110000000000001000000000000001"};
  for (int b = 0; b < 3; ++b) {
    if (b > 0) out += "\r\n\r\n";
    // With no names, the sprites of a block are set apart by one blank line, where the named form
    // has a label.
    out +=
        lines({titles[b], firstRows[b]}) + repeat(31, kZero32) + lines({""}) + repeat(32, kZero32);
  }
  return out;
}

// ---- a scratch folder per test ---------------------------------------------------------------

class ScratchTest : public ScratchFolder {
 protected:
  // Replaces "@" in args with the picture's path.
  static std::vector<std::string> withPicture(std::vector<std::string> args,
                                              const std::string& picture) {
    // Works on its own copy, so the parameter of the case is left alone. Only an argument that is
    // exactly "@" is replaced; one that merely contains it stays as it is.
    for (std::string& a : args) {
      if (a == "@") a = picture;
    }
    return args;
  }
};

std::string replaceAll(std::string text, std::string_view token, std::string_view by) {
  // The search goes on after the inserted text, so a path that itself contains "@" is not expanded
  // again. The token must not be empty.
  for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + by.size())) {
    text.replace(at, token.size(), by);
  }
  return text;
}

std::size_t lineCount(const std::string& text) {
  // Counts line ends, so a last line without one is not counted. A test that expects 1 therefore
  // asks for a message that is both single and properly ended.
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

ChildOptions withInput(std::string bytes) {
  ChildOptions options;
  options.input = std::move(bytes);
  return options;
}

ChildOptions stdoutTo(std::string file) {
  ChildOptions options;
  // The child's text goes to this file or device, so the tests that use it look there, or at the
  // messages, for the result.
  options.stdoutPath = std::move(file);
  return options;
}

// ---- golden conversions ----------------------------------------------------------------------

struct GoldenCase {
  const char* name;
  Sheet sheet;
  std::vector<std::string> args;  // "@" is the picture
  std::string out;
  // Compared as a whole once the path is put in, so a case with an empty string here also requires
  // the program to be silent.
  std::string err;  // "@" is the picture
  int exitStatus;
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.name;
}

class GoldenTest : public ScratchTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenTest, PrintsTheWindowsText) {
  const GoldenCase& c = GetParam();
  const std::string picture = write("sheet.bmp", sheetBytes(c.sheet));
  const ChildResult r = runChild(kProgram, withPicture(c.args, picture));
  EXPECT_EQ(r.exitStatus, c.exitStatus);
  // Both streams are compared exactly, so an extra warning fails a case just as a wrong row does.
  EXPECT_EQ(r.err, replaceAll(c.err, "@", picture));
  EXPECT_EQ(r.out, c.out);
}

// Fits Blank16x40: two full sprites take 32 rows and leave 40 - 32 = 8 for the third, whose other
// 8 rows are written as transparent.
const std::string kHeightWarning16 =
    "ky-convert: @: Attention: la hauteur de l'image n'est pas un multiple de 16 pixels: le "
    "dernier sprite n'a que ses 8 premières lignes, le reste est transparent; donnez à l'image une "
    "hauteur multiple de 16.\n";
// The near grays of Row0x16x32 and Row0x32x64, and the blank sheets.
const std::string kNearGray16 =
    "ky-convert: @: Attention: 1 pixel de couleur 191,191,191, proche du gris clair 192,192,192, "
    "est transparent (x 4, y 0, sprite 1); repeignez-le en gris clair exact.\n";
// The first such pixel is reported at y 1 because the first row of that sheet has no near gray.
const std::string kNearGray32 =
    "ky-convert: @: Attention: 63 pixels de couleur 191,191,191, proche du gris clair "
    "192,192,192, sont transparents (premier: x 5, y 1, sprite 1); repeignez-les en gris clair "
    "exact.\n";
// Fits three names given for a sheet of 32 rows, which holds 32 / 16 = 2 sprites.
const std::string kOneNameUnused =
    "ky-convert: @: Attention: 1 nom donné par --sprite-name ne sert pas: la planche n'a que 2 "
    "sprites.\n";
const std::string kNothingVisible =
    "ky-convert: @: Attention: aucun pixel n'est visible (blanc, gris clair, gris foncé ou noir "
    "exacts): tous les sprites sont vides; peignez-les dans ces quatre teintes.\n";
// Derived from the string above so the two wordings cannot drift apart. Strings like these are
// initialised in the order they are defined within a file, so this line has to stay below
// kNothingVisible.
const std::string kNothingVisibleStrict = strictForm(kNothingVisible);

// An empty general name removes the labels, while an empty --sprite-name blanks only its own
// sprite: GenlibPerSpriteSizeLines has "a:" and then a blank line. The number is simply put after
// the name, so "s1" gives s11 and s12. The first Graphlib case passes neither size nor format and
// relies on the defaults.
INSTANTIATE_TEST_SUITE_P(
    Layouts, GoldenTest,
    ::testing::Values(
        GoldenCase{"Masked16",
                   Sheet::Row0x16x32,
                   {"--size", "16", "--masked", "@"},
                   masked16Golden(),
                   kNearGray16,
                   0},
        GoldenCase{"Unmasked16Unnamed",
                   Sheet::Row0x16x32,
                   {"--size", "16", "--name", "", "@"},
                   lines({" dc.w\t%1001000000000000,%1010000000000000"}) + repeat(15, kZero16) +
                       lines({""}) + repeat(16, kZero16),
                   kNearGray16,
                   0},
        GoldenCase{"GraphlibNamedCommentSizeLines",
                   Sheet::Row0x32x64,
                   {"@", "--name", "hero", "--comment", "walk", "--size-lines"},
                   graphlibHeroGolden(),
                   kNearGray32,
                   0},
        GoldenCase{"GraphlibUnnamedBlocksSeparated",
                   Sheet::Row0x32x64,
                   {"--size", "32", "--format", "graphlib", "--name=", "@"},
                   graphlibUnnamedGolden(),
                   kNearGray32,
                   0},
        GoldenCase{
            "GenlibPerSpriteSizeLines",
            Sheet::Row0x32x64,
            {"--format", "genlib", "--size-lines", "--sprite-name", "a", "--sprite-name", "", "@"},
            lines({"a:", " dc.b\t32,2",
                   " dc.w\t%1001000000000000,%1010000000000000,%1000000000000001,"
                   "%1000000000000000"}) +
                repeat(31, kZeroGenlib) + lines({"", " dc.b\t32,2"}) + repeat(32, kZeroGenlib),
            kNearGray32,
            0},
        GoldenCase{"GenlibNameEndingInDigitAndComment",
                   Sheet::Row0x32x64,
                   {"--format=genlib", "--name", "s1", "--comment", "dé", "@"},
                   lines({"s11:        ; dé n°1",
                          " dc.w\t%1001000000000000,%1010000000000000,%1000000000000001,"
                          "%1000000000000000"}) +
                       repeat(31, kZeroGenlib) + lines({"s12:        ; dé n°2"}) +
                       repeat(32, kZeroGenlib),
                   kNearGray32,
                   0}));

// Names given one by one are used first, in order. The general name takes over after them and
// counts by the sprite's place in the sheet, so after "hero" comes ship2 and not ship1. When the
// general name is empty, the default "sprite" fills that role.
INSTANTIATE_TEST_SUITE_P(
    Names, GoldenTest,
    ::testing::Values(
        GoldenCase{"PastLastGivenUseGeneralName",
                   Sheet::Blank16x48,
                   {"--size", "16", "--name", "ship", "--sprite-name", "hero", "@"},
                   lines({"hero:"}) + repeat(16, kZero16) + lines({"ship2:"}) +
                       repeat(16, kZero16) + lines({"ship3:"}) + repeat(16, kZero16),
                   kNothingVisible,
                   0},
        GoldenCase{"PastLastGivenWithoutGeneralName",
                   Sheet::Blank16x48,
                   {"--size", "16", "--name", "", "--sprite-name", "hero", "@"},
                   lines({"hero:"}) + repeat(16, kZero16) + lines({"sprite2:"}) +
                       repeat(16, kZero16) + lines({"sprite3:"}) + repeat(16, kZero16),
                   kNothingVisible,
                   0},
        GoldenCase{
            "MoreNamesThanSprites",
            Sheet::Blank16x32,
            {"--size", "16", "--sprite-name", "a", "--sprite-name", "b", "--sprite-name", "c", "@"},
            lines({"a:"}) + repeat(16, kZero16) + lines({"b:"}) + repeat(16, kZero16),
            kNothingVisible + kOneNameUnused,
            0},
        GoldenCase{"CommentOnly16",
                   Sheet::Blank16x32,
                   {"--size", "16", "--name", "", "--comment", "boss", "@"},
                   lines({"      ;   boss n°1"}) + repeat(16, kZero16) +
                       lines({"      ;   boss n°2"}) + repeat(16, kZero16),
                   kNothingVisible,
                   0},
        GoldenCase{"NameAndComment16",
                   Sheet::Blank16x32,
                   {"--size", "16", "--name", "s1", "--comment", "dé", "@"},
                   lines({"s11:        ; dé n°1"}) + repeat(16, kZero16) +
                       lines({"s12:        ; dé n°2"}) + repeat(16, kZero16),
                   kNothingVisible,
                   0}));

// The same sheet is run with and without --strict: exit 0 with the full text and a warning, or
// exit 1 with no text and an error line. BothStrict also fixes the order of the lines: width,
// height, then nothing visible. ValidSheetIsSilentUnderStrict uses the sheet without near gray, as
// that colour alone would be refused.
INSTANTIATE_TEST_SUITE_P(
    Warnings, GoldenTest,
    ::testing::Values(GoldenCase{"HeightKeepsExitZero",
                                 Sheet::Blank16x40,
                                 {"--size", "16", "@"},
                                 lines({"sprite1:"}) + repeat(16, kZero16) + lines({"sprite2:"}) +
                                     repeat(16, kZero16) + lines({"sprite3:"}) +
                                     repeat(16, kZero16),
                                 kHeightWarning16 + kNothingVisible,
                                 0},
                      // Under --strict a warning is an error: one line that says so.
                      GoldenCase{"HeightStrict",
                                 Sheet::Blank16x40,
                                 {"--strict", "--size", "16", "@"},
                                 "",
                                 "ky-convert: @: erreur avec --strict: la hauteur de l'image "
                                 "n'est pas un multiple de 16 pixels: le dernier sprite n'a que "
                                 "ses 8 premières lignes, le reste est transparent; donnez à "
                                 "l'image une hauteur multiple de 16\n" +
                                     kNothingVisibleStrict,
                                 1},
                      GoldenCase{"WidthStrict",
                                 Sheet::Blank40x64,
                                 {"@", "--strict"},
                                 "",
                                 "ky-convert: @: erreur avec --strict: la largeur de l'image "
                                 "n'est pas 32 pixels: seules les 32 premières de ses 40 colonnes "
                                 "sont lues; pour des sprites côte à côte, ajoutez --grid\n" +
                                     kNothingVisibleStrict,
                                 1},
                      GoldenCase{"BothStrict",
                                 Sheet::Blank40x40,
                                 {"--size", "32", "--strict", "@"},
                                 "",
                                 "ky-convert: @: erreur avec --strict: la largeur de l'image "
                                 "n'est pas 32 pixels: seules les 32 premières de ses 40 colonnes "
                                 "sont lues; pour des sprites côte à côte, ajoutez --grid\n"
                                 "ky-convert: @: erreur avec --strict: la hauteur de l'image "
                                 "n'est pas un multiple de 32 pixels: le dernier sprite n'a que "
                                 "ses 8 premières lignes, le reste est transparent; donnez à "
                                 "l'image une hauteur multiple de 32\n" +
                                     kNothingVisibleStrict,
                                 1},
                      GoldenCase{"ValidSheetIsSilentUnderStrict",
                                 Sheet::Shades16x32,
                                 {"--size", "16", "--masked", "--strict", "@"},
                                 masked16Golden(),
                                 "",
                                 0},
                      GoldenCase{"NearGrayStrict",
                                 Sheet::Row0x16x32,
                                 {"--size", "16", "--masked", "--strict", "@"},
                                 "",
                                 strictForm(kNearGray16),
                                 1}));

// ---- usage errors ----------------------------------------------------------------------------

struct UsageCase {
  const char* name;
  // The picture can be converted, so the exit status has to come from the options and not from a
  // bad input.
  std::vector<std::string> args;  // "@" is a valid picture
  std::string mentions;           // the option or value the message must name
};

void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.name;
}

class UsageTest : public ScratchTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageTest, OneLineNamingTheOptionAndExitTwo) {
  const UsageCase& c = GetParam();
  const std::string picture = write("sheet.bmp", sheetBytes(Sheet::Row0x16x32));
  const ChildResult r = runChild(kProgram, withPicture(c.args, picture));
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("ky-convert: ")) << r.err;
  // Together with the prefix check, this rules out a help text or a second message being printed
  // along with the error.
  EXPECT_EQ(lineCount(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
}

// FlagWithValue and similar cases keep the other options valid, so that the one named is the one
// at fault. In C1InComment the literal is split because a hexadecimal escape takes as many digits
// as follow: "\x9b31" would be read as one number. The two bytes before the split are the UTF-8
// form of a control character, U+009B.
INSTANTIATE_TEST_SUITE_P(
    Options, UsageTest,
    ::testing::Values(
        UsageCase{"UnknownLong", {"--bogus", "@"}, "--bogus"},
        UsageCase{"UnknownShort", {"-x", "@"}, "-x"},
        UsageCase{"BadSize", {"--size", "24", "@"}, "24"},
        UsageCase{"BadSizeInline", {"--size=8", "@"}, "8"},
        UsageCase{"BadFormat", {"--format", "amiga", "@"}, "amiga"},
        UsageCase{"MissingValue", {"@", "--name"}, "--name"},
        UsageCase{"FlagWithValue", {"--size", "16", "--masked=yes", "@"}, "--masked"},
        UsageCase{"LineBreakInComment", {"--comment", "a\r\nb", "@"}, "--comment"},
        UsageCase{"NotUtf8Name", {"--name", "\xff\xfe", "@"}, "--name"},
        UsageCase{"Latin1NameInline", {"--name=d\xe9", "@"}, "--name"},
        UsageCase{"EscapeInComment", {"--comment", "\x1b[31m", "@"}, "--comment"},
        UsageCase{"C1InComment",
                  {"--comment",
                   "\xc2\x9b"
                   "31m",
                   "@"},
                  "--comment"},
        UsageCase{"TabInSpriteName", {"--sprite-name", "a\tb", "@"}, "--sprite-name"},
        UsageCase{"NotUtf8SpriteName", {"--sprite-name", "\xc3", "@"}, "--sprite-name"},
        UsageCase{"NoPicture", {"--size", "16"}, "image"},
        UsageCase{"NoThreads", {"-j", "0", "@"}, "-j"},
        UsageCase{"TooManyThreads", {"--jobs=1025", "@"}, "1025"},
        UsageCase{"ThreadsNotANumber", {"-jall", "@"}, "all"},
        UsageCase{"StandardInputTwice", {"-", "-"}, "une fois"},
        UsageCase{"DepfileWithoutTarget", {"-M", "x.d", "@"}, "-MT"},
        UsageCase{"PhonyWithoutDepfile", {"-MP", "-o", "x.s", "@"}, "-MP"},
        UsageCase{"WatchWithoutOutput", {"--watch", "@"}, "--watch"},
        UsageCase{"NamesTwoWays", {"--name-from-file", "--sprite-name", "a", "@"}, "--sprite-name"},
        UsageCase{"ColoursToAFile", {"--colours", "-o", "x.s", "@"}, "--colours"}));

// Every usage error ends by pointing to the help; an option a slip away from a real one names it.
TEST_F(ScratchTest, UsageErrorsPointToTheHelpAndTheNearestOption) {
  const std::string picture = write("sheet.bmp", sheetBytes(Sheet::Row0x16x32));
  // The slips are a letter left out, a letter changed and a name cut short; --bogus and -q are
  // close to no option and get no suggestion. For --siz=16 the message names the option without
  // its value. The last two rows show that errors with no unknown option end with the same pointer
  // to the help.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--colrs", "@"}, "option inconnue: --colrs; voulez-vous dire --colours?"},
      {{"--colour", "@"}, "option inconnue: --colour; voulez-vous dire --colours?"},
      {{"--strikt", "@"}, "option inconnue: --strikt; voulez-vous dire --strict?"},
      {{"--siz=16", "@"}, "option inconnue: --siz; voulez-vous dire --size?"},
      {{"--sprite", "x", "@"}, "option inconnue: --sprite; voulez-vous dire --sprite-name?"},
      {{"--bogus", "@"}, "option inconnue: --bogus"},
      {{"-q", "@"}, "option inconnue: -q"},
      {{"--size", "24", "@"}, "--size: valeur invalide « 24 » (16 ou 32)"},
      {{"--size", "16"}, "aucune image indiquée"},
  };
  for (const auto& [args, message] : cases) {
    const ChildResult r = runChild(kProgram, withPicture(args, picture));
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, "ky-convert: " + message + " (voir ky-convert --help)\n");
  }
}

// --colors, the spelling of US users and other tools, is --colours.
TEST_F(ScratchTest, ColorsIsColours) {
  const std::string picture = write("sheet.bmp", sheetBytes(Sheet::Row0x16x32));
  const ChildResult british = runChild(kProgram, {"--colours", picture});
  const ChildResult american = runChild(kProgram, {"--colors", picture});
  ASSERT_EQ(british.exitStatus, 0) << british.err;
  EXPECT_EQ(american.exitStatus, 0) << american.err;
  EXPECT_EQ(american.out, british.out);
  // Without this, two runs that printed nothing would pass the comparison above.
  EXPECT_FALSE(american.out.empty());
}

// These options exist but do not fit the size. In MaskedAtDefaultSize the sheet is 16 pixels wide
// and the command is still refused: --masked needs the size to be given, not found from the
// picture.
INSTANTIATE_TEST_SUITE_P(
    NotForThisSize, UsageTest,
    ::testing::Values(
        UsageCase{"MaskedAtDefaultSize", {"--masked", "@"}, "--masked"},
        UsageCase{"MaskedAt32", {"--size", "32", "--masked", "@"}, "--masked"},
        UsageCase{"GenlibAt16", {"--size", "16", "--format", "genlib", "@"}, "--format"},
        UsageCase{"GraphlibAt16", {"--format", "graphlib", "--size", "16", "@"}, "--format"},
        UsageCase{"SizeLinesAt16", {"--size-lines", "--size", "16", "@"}, "--size-lines"}));

// ---- refused pictures ------------------------------------------------------------------------

struct RefusalCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusalTest : public ScratchTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, NamesTheFileAndPrintsNothing) {
  const std::string picture = write("bad.bmp", GetParam().bytes);
  const ChildResult r = runChild(kProgram, {"--size", "16", picture});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "");
  // The prefix holds the full path as it was given, so a user who converts many sheets can tell
  // which one was refused.
  EXPECT_TRUE(r.err.starts_with("ky-convert: " + picture + ": ")) << r.err;
  EXPECT_EQ(lineCount(r.err), 1u) << r.err;
}

TEST_P(RefusalTest, FromStandardInput) {
  // The same bytes arrive with no file name, so the message must name standard input in its place.
  // The exit status and the single line stay as for a file.
  const ChildResult r = runChild(kProgram, {"--size", "16", "-"}, withInput(GetParam().bytes));
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("ky-convert: entrée standard: ")) << r.err;
  EXPECT_EQ(lineCount(r.err), 1u) << r.err;
}

// The pixels of a 16×32 sheet at 24 bits take 16 * 3 * 32 = 1,536 bytes, which a file cut to 300
// bytes cannot hold. A cut at 54 leaves the 14-byte file header and the 40-byte information header
// with no pixel at all.
INSTANTIATE_TEST_SUITE_P(
    Pictures, RefusalTest,
    ::testing::Values(RefusalCase{"Empty", ""}, RefusalCase{"Text", "hello, world\n"},
                      RefusalCase{"Truncated", sheetBytes(Sheet::Blank16x32).substr(0, 300)},
                      RefusalCase{"HeaderOnly", sheetBytes(Sheet::Blank16x32).substr(0, 54)}));

// A picture that cannot be read at all: the whole of standard error is the reason, in the words
// the window shows for the same file.
struct UnreadableCase {
  const char* name;
  const char* file;  // in the scratch folder, which holds "folder" and an unreadable "locked.bmp"
  std::string reason;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr const char* kSetpriv = "/usr/bin/setpriv";

class UnreadableTest : public ScratchTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableTest, SaysWhyInFrench) {
  ASSERT_TRUE(fs::create_directory(path("folder")));
  const std::string locked = write("locked.bmp", sheetBytes(Sheet::Row0x16x32));
  // Mode 0 takes the read right from the owner too, which is what makes the file unreadable for a
  // test that does not run as root.
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  const std::string picture = path(GetParam().file);
  // Root reads any file; as nobody it cannot.
  const bool asNobody = ::geteuid() == 0 && picture == locked;
  // Only the locked file needs the change of user, and only under root. The other two cases fail
  // for reasons that do not depend on rights, so they run directly and are not skipped.
  if (asNobody && !fs::exists(kSetpriv)) GTEST_SKIP() << "root reads any file";
  // setpriv drops the user, the group and the supplementary groups before it starts the program. A
  // group kept from root could otherwise still matter to the access check.
  const ChildResult r = asNobody ? runChild(kSetpriv, {"--reuid=65534", "--regid=65534",
                                                       "--clear-groups", kProgram, picture})
                                 : runChild(kProgram, {picture});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ky-convert: " + picture + ": " + GetParam().reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableTest,
    ::testing::Values(UnreadableCase{"Missing", "nowhere.bmp", "fichier ou dossier introuvable"},
                      UnreadableCase{"Folder", "folder", "c'est un dossier"},
                      UnreadableCase{"NoReadPermission", "locked.bmp", "permission refusée"}));

// A stream or device that never ends is refused once it passes what the largest picture can
// need, and reading it costs no more than that once.
struct EndlessCase {
  const char* name;
  std::vector<std::string> args;
  // Left empty when the device is given as an argument; when set, the child's standard input is
  // opened from this path instead.
  std::optional<std::string> stdinPath;
  std::string subject;
};

void PrintTo(const EndlessCase& c, std::ostream* os) {
  *os << c.name;
}

class EndlessInputTest : public ::testing::TestWithParam<EndlessCase> {};

TEST_P(EndlessInputTest, RefusedWithinAGibibyte) {
  ChildOptions options;
  options.stdinPath = GetParam().stdinPath;
  const ChildResult r = runChild(kProgram, GetParam().args, options);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("ky-convert: " + GetParam().subject + ": entrée trop grande"))
      << r.err;
  EXPECT_EQ(lineCount(r.err), 1u) << r.err;
#if !defined(__SANITIZE_THREAD__)  // its shadow memory is several times what the program touches
  // The peak is in KiB, so 1024 * 1024 of them make 1 GiB. A program that went on collecting the
  // input before judging it would pass this limit.
  EXPECT_LT(r.peakKiB, 1024 * 1024);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Devices, EndlessInputTest,
    ::testing::Values(EndlessCase{"DevZeroAsFile", {"/dev/zero"}, std::nullopt, "/dev/zero"},
                      EndlessCase{"DevZeroOnStandardInput", {"-"}, "/dev/zero", "entrée standard"},
                      EndlessCase{"DevUrandom", {"/dev/urandom"}, std::nullopt, "/dev/urandom"}));

// A sheet cut short while ky-convert reads it: never a signal; the text of the sheet as it was,
// or one line saying why not. The cut comes at several moments of the reading.
TEST_F(ScratchTest, SheetCutWhileReadIsNeverASignal) {
  // 262,144 rows of 48 bytes are about 12.6 MB, enough for some of the cuts to fall while the file
  // is being read. Each sprite has visible pixels and exact colours only.
  const std::string bytes = makeBitmap24(
      16, 16 * 16384, [](int x, int y) { return (x + y) % 3 == 0 ? kBmpBlack : kBmpRed; });
  const std::string whole = runChild(kProgram, {"--size", "16", write("whole.bmp", bytes)}).out;
  ASSERT_FALSE(whole.empty());
  const std::string picture = path("cut.bmp");
  // Different delays are tried because the moment of the cut relative to the reading depends on
  // the machine; no single delay is sure to hit it.
  for (const int delayMs : {0, 1, 2, 4, 8, 16, 32}) {
    // Written afresh for each delay, as the round before left only 1,000 bytes of it.
    write("cut.bmp", bytes);
    std::thread cutter([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      fs::resize_file(picture, 1000);
    });
    const ChildResult r = runChild(kProgram, {"--size", "16", picture});
    // Joined before the checks: the thread uses the delay and the path by reference, and the next
    // round rewrites the file it cuts.
    cutter.join();
    // If a file is mapped into memory and then cut, touching a page past its new end raises SIGBUS
    // on POSIX systems. A death of that kind is what this line excludes.
    EXPECT_EQ(r.signal, 0) << delayMs << " ms";
    // Either outcome is accepted, since the cut may come after the last read or before it. What is
    // not accepted is a success with a text that differs from that of the whole sheet.
    if (r.exitStatus == 0) {
      EXPECT_TRUE(r.out == whole) << delayMs << " ms";
    } else {
      EXPECT_EQ(r.exitStatus, 1) << delayMs << " ms";
      EXPECT_TRUE(r.err.starts_with("ky-convert: " + picture + ": ")) << r.err;
      EXPECT_EQ(lineCount(r.err), 1u) << r.err;
      EXPECT_EQ(r.out, "");
    }
  }
}

// ---- standard input --------------------------------------------------------------------------

TEST_F(ScratchTest, StandardInputGivesTheFilesText) {
  const ChildResult r = runChild(kProgram, {"--size", "16", "--masked", "-"},
                                 withInput(sheetBytes(Sheet::Row0x16x32)));
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.err, replaceAll(kNearGray16, "@", "entrée standard"));
  EXPECT_EQ(r.out, masked16Golden());
}

TEST_F(ScratchTest, StandardInputRedirectedFromAFile) {
  const std::string picture = write("sheet.bmp", sheetBytes(Sheet::Row0x16x32));
  // Here the input is a regular file and not a pipe, so its size can be known beforehand. The text
  // must not depend on which of the two it is.
  ChildOptions options;
  options.stdinPath = picture;
  const ChildResult r = runChild(kProgram, {"--size", "16", "--masked", "-"}, options);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, masked16Golden());
}

TEST_F(ScratchTest, WarningsFromStandardInputNameIt) {
  const ChildResult r =
      runChild(kProgram, {"--size", "16", "-"}, withInput(sheetBytes(Sheet::Blank16x40)));
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.err, replaceAll(kHeightWarning16 + kNothingVisible, "@", "entrée standard"));
}

TEST_F(ScratchTest, DoubleDashMakesADashedNameAPicture) {
  write("-sheet.bmp", sheetBytes(Sheet::Row0x16x32));
  const ChildResult r = runChild(kProgram, {"--size", "16", "--masked", "--", path("-sheet.bmp")});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, masked16Golden());
}

// ---- output file -----------------------------------------------------------------------------

TEST_F(ScratchTest, OutputFileGetsTheTextAndStdoutNothing) {
  const std::string picture = write("sheet.bmp", sheetBytes(Sheet::Row0x16x32));
  const std::string out = path("sheet.s");
  const ChildResult r = runChild(kProgram, {"--size", "16", "--masked", picture, "-o", out});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, "");
  // Warnings stay on standard error when the text goes to a file, and nothing else is printed on
  // either stream.
  EXPECT_EQ(r.err, replaceAll(kNearGray16, "@", picture));
  EXPECT_EQ(read(out), masked16Golden());
  EXPECT_EQ(entries(), (std::set<std::string>{"sheet.bmp", "sheet.s"}));
}

TEST_F(ScratchTest, OutputReplacesOldFileKeepingItsPermissions) {
  const std::string picture = write("sheet.bmp", sheetBytes(Sheet::Row0x16x32));
  const std::string out = write("sheet.s", "old text\n");
  // 0640 is chosen as a mode that a newly created file does not usually get, so that keeping the
  // old rights differs from creating with the default ones.
  ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
  const ChildResult r =
      runChild(kProgram, {"--size", "16", "--masked", "--output=" + out, picture});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(read(out), masked16Golden());
  struct stat info {};
  ASSERT_EQ(::stat(out.c_str(), &info), 0);
  // The mask 07777 drops the file type from st_mode and keeps the permission bits together with
  // the set-user, set-group and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(), (std::set<std::string>{"sheet.bmp", "sheet.s"}));
}

// A failed run leaves the old output as it was and no temporary file beside it.
struct FailedOutputCase {
  const char* name;
  Sheet sheet;
  // When set, the second half of the picture's bytes is cut off, so the run fails while decoding
  // and not while checking options.
  bool corrupt;
  std::vector<std::string> extraArgs;
};

void PrintTo(const FailedOutputCase& c, std::ostream* os) {
  *os << c.name;
}

class FailedOutputTest : public ScratchTest,
                         public ::testing::WithParamInterface<FailedOutputCase> {};

TEST_P(FailedOutputTest, OldOutputSurvives) {
  const FailedOutputCase& c = GetParam();
  std::string bytes = sheetBytes(c.sheet);
  if (c.corrupt) bytes.resize(bytes.size() / 2);
  const std::string picture = write("sheet.bmp", bytes);
  const std::string out = write("sheet.s", "old text\n");
  std::vector<std::string> args = {"-o", out, picture};
  args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
  const ChildResult r = runChild(kProgram, args);
  EXPECT_NE(r.exitStatus, 0);
  // The old text must be intact, not only present: an output opened with truncation before the
  // failure would be empty here.
  EXPECT_EQ(read(out), "old text\n");
  EXPECT_EQ(entries(), (std::set<std::string>{"sheet.bmp", "sheet.s"}));
}

// The three runs stop at different points: on the damaged picture, on a warning made an error, and
// on the command line itself. The old output has to survive each of them.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedOutputTest,
    ::testing::Values(
        FailedOutputCase{"RefusedPicture", Sheet::Row0x16x32, true, {"--size", "16"}},
        FailedOutputCase{"StrictWarning", Sheet::Blank16x40, false, {"--size", "16", "--strict"}},
        FailedOutputCase{
            "UsageError", Sheet::Row0x16x32, false, {"--size", "16", "--format", "genlib"}}));

TEST_F(ScratchTest, WriteFailingHalfwayKeepsOldOutput) {
  // No warning, so that the error is the first line.
  const std::string picture = write("sheet.bmp", sheetBytes(Sheet::Shades16x32));
  const std::string out = write("sheet.s", "old text\n");
  // A 512-byte file size limit: the 2 KiB text cannot be written whole.
  const ChildResult r =
      runChild("/bin/sh", {"-c", "ulimit -f 1 && exec \"$0\" --size 16 --masked -o \"$1\" \"$2\"",
                           kProgram, out, picture});
  // Going over the file size limit raises SIGXFSZ, which ends a process by default. An exit status
  // of 1 with a message means that the write was seen to fail instead.
  EXPECT_EQ(r.exitStatus, 1);
  // The target and what to do, not the temporary file the text went to first.
  EXPECT_EQ(r.err, "ky-convert: " + out +
                       " n'a pas pu être écrit en entier (fichier trop gros); l'ancien sheet.s "
                       "n'a pas changé: libérez de la place ou changez de dossier, puis "
                       "relancez\n");
  EXPECT_EQ(read(out), "old text\n");
  EXPECT_EQ(entries(), (std::set<std::string>{"sheet.bmp", "sheet.s"}));
}

TEST_F(ScratchTest, UnwritableOutputIsBadInput) {
  // No warning, so that the error is the first line.
  const std::string picture = write("sheet.bmp", sheetBytes(Sheet::Shades16x32));
  // The place that failed, what failed there and what to do.
  const std::pair<std::string, std::string> cases[] = {
      {path("missing/sheet.s"),
       "impossible d'écrire sheet.s dans " + path("missing") +
           " (fichier ou dossier introuvable); indiquez avec -o un dossier où vous pouvez écrire"},
      {dir_.string(), dir_.string() + ": c'est un dossier; indiquez avec -o un nom de fichier"},
  };
  // The first output is in a folder that does not exist, the second is a folder itself. The
  // message tells them apart, and the entries checked after the loop show that neither run created
  // anything.
  for (const auto& [out, message] : cases) {
    const ChildResult r = runChild(kProgram, {"--size", "16", picture, "-o", out});
    EXPECT_EQ(r.exitStatus, 1) << out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ky-convert: " + message + "\n");
  }
  EXPECT_EQ(entries(), (std::set<std::string>{"sheet.bmp"}));
}

// A pipe or device given to -o is written to, not replaced by a regular file.
TEST_F(ScratchTest, OutputToAFifoWritesThrough) {
  const std::string picture = write("sheet.bmp", sheetBytes(Sheet::Row0x16x32));
  const std::string fifo = path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a pipe for reading blocks until someone opens it for writing, and the other way round,
  // so the reader needs a thread of its own beside the child.
  std::thread reader([&] { received = read(fifo); });
  const ChildResult r = runChild(kProgram, {"--size", "16", "--masked", picture, "-o", fifo});
  // Should the child never have opened the pipe, this releases the reader.
  if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
  // The received text may be looked at only after this, when the thread has finished writing to
  // it.
  reader.join();
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(received, masked16Golden());
  struct stat info {};
  // The file type is what matters: a program that writes a temporary file and renames it over the
  // output would leave a regular file here, while the reader got nothing.
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(entries(), (std::set<std::string>{"sheet.bmp", "pipe"}));
}

// As GNU tools do, a reader that goes away ends ky-convert quietly through SIGPIPE; where that
// signal is ignored (as here, and under many process supervisors) the failed write is told, in
// French.
TEST_F(ScratchTest, ClosedPipeOnStandardOutputSaysSoInFrench) {
  const std::string picture = write("sheet.bmp", sheetBytes(Sheet::Shades16x32));
  ChildOptions options;
  options.stdoutReaderGone = true;
  const ChildResult r = runChild(kProgram, {"--size", "16", picture}, options);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "ky-convert: sortie standard: le lecteur a fermé le tube\n");
}

TEST_F(ScratchTest, FullStandardOutputIsAnError) {
  // No warning, so that the error is the first line.
  const std::string picture = write("sheet.bmp", sheetBytes(Sheet::Shades16x32));
  // Writes to /dev/full fail as on a full disk. The sheet is a small one, so the program may learn
  // of it only when it flushes its output at the end.
  const ChildResult r = runChild(kProgram, {picture}, stdoutTo("/dev/full"));
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_TRUE(r.err.starts_with("ky-convert: sortie standard: ")) << r.err;
}

// ---- other formats ---------------------------------------------------------------------------

// PNG and GIF are read by content, whatever the name, into the same text as the bitmap.
TEST_F(ScratchTest, PngAndGifGiveTheSameTextAsTheBitmap) {
  const auto sheetRow = [](std::uint32_t y) {
    std::string row;
    for (std::uint32_t x = 0; x < 16; ++x) {
      // The colours contain zero bytes, so they are kept as pointers and turned into strings with
      // an explicit length of 3 below. Built from the pointer alone, black would be an empty
      // string.
      static constexpr std::array<const char*, 4> kShades = {"\0\0\0", "\xFF\xFF\xFF",
                                                             "\xC0\xC0\xC0", "\x80\x80\x80"};
      row += y == 0 && x < 4 ? std::string(kShades[x], 3) : std::string("\xFF\0\0", 3);
      row += '\xFF';
    }
    return row;
  };
  GifFrame frame{0, 0, 16, 32, {}, -1, false, 0, {}};
  // Indices 0 to 3 are the first four pixels of the first row, and the rest point to entry 4. The
  // palette below must keep the order black, white, light, dark, red for this to draw the same
  // sheet.
  for (int i = 0; i < 16 * 32; ++i)
    frame.indices.push_back(static_cast<std::uint8_t>(i < 4 ? i : 4));
  const std::vector<std::uint8_t> gifBytes =
      encodeGif({16, 32, {0x000000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0xFF0000}, {frame}});
  // Both names end in .bmp although neither file is a bitmap, so a choice made by extension would
  // fail.
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"sheet-png.bmp", png(16, 32, sheetRow)},
           {"sheet-gif.bmp", std::string(gifBytes.begin(), gifBytes.end())}}) {
    const ChildResult r = runChild(kProgram, {"--size", "16", "--masked", write(name, bytes)});
    EXPECT_EQ(r.exitStatus, 0) << name << ": " << r.err;
    EXPECT_EQ(r.out, masked16Golden()) << name;
  }
}

// ky-convert needs nothing beside it: a copy alone reads every format it knows.
TEST_F(ScratchTest, AloneItReadsEveryFormat) {
  const std::string alone = path("ky-convert");
  {
    // The inner block closes both streams before the copy is run. Linux refuses to execute a file
    // that is still open for writing, and unflushed bytes would leave the copy short.
    std::ifstream from(kProgram, std::ios::binary);
    std::ofstream to(alone, std::ios::binary);
    to << from.rdbuf();
  }
  // Copying through streams carries over the bytes but not the mode, so the right to execute has
  // to be added.
  ASSERT_EQ(::chmod(alone.c_str(), 0755), 0);
  const std::string bitmap = write("sheet.bmp", sheetBytes(Sheet::Row0x16x32));
  const ChildResult ok = runChild(alone, {"--size", "16", "--masked", bitmap});
  EXPECT_EQ(ok.exitStatus, 0) << ok.err;
  EXPECT_EQ(ok.out, masked16Golden());
  const std::string one =
      write("one.png", png(1, 1, [](std::uint32_t) { return std::string("\0\0\0\xFF", 4); }));
  const ChildResult read = runChild(alone, {"--size", "16", one});
  EXPECT_EQ(read.exitStatus, 0) << read.err;
}

// ---- threads --------------------------------------------------------------------------------

// A sheet large enough to be decoded in bands and converted in several chunks a pass: the four
// shades and other colours scattered, the other colours first met in a different order lower
// down.
std::string bandedSheet() {
  return makeBitmap24(32, 32 * 700, [](int x, int y) {
    static constexpr std::uint32_t kColours[] = {kBmpBlack, kBmpWhite,    kBmpLight, kBmpDark,
                                                 kBmpRed,   kBmpNearGray, 0x00FF00,  0x0000FF};
    // Dividing y by 3 repeats each row three times, and the added 3 below y 12000 changes the
    // order in which colours are met there. At x 1, y 0 the value is 7, and 7 ^ 0 gives entry 7;
    // at x 0, y 3 it is 13, and 13 ^ 1 = 12 gives entry 4, red.
    const auto hash = static_cast<std::uint32_t>(x * 7 + (y / 3) * 13 + (y > 12000 ? 3 : 0));
    return kColours[(hash ^ (hash >> 3)) % 8];
  });
}

TEST_F(ScratchTest, ThreadsGiveTheTextOfOneThread) {
  const std::string picture = write("large.bmp", bandedSheet());
  // Between them the layouts cover two-word, three-word, three-block and four-word rows. The sheet
  // is 32 wide, so the 16-pixel layouts also produce a warning about the columns not read.
  const std::vector<std::vector<std::string>> layouts = {
      {"--size", "16"},
      {"--size", "16", "--masked", "--sprite-name", "a", "--comment", "c"},
      {"--size", "32", "--size-lines"},
      {"--size", "32", "--format", "genlib", "--name", ""}};
  for (const auto& layout : layouts) {
    std::vector<std::string> args = layout;
    args.push_back(picture);
    std::vector<std::string> single = {"-j", "1"};
    single.insert(single.end(), args.begin(), args.end());
    // The run on one thread is the measure for the others, so no golden text is needed for a sheet
    // this large.
    const ChildResult reference = runChild(kProgram, single);
    ASSERT_EQ(reference.exitStatus, 0) << reference.err;
    // The separate, long and joined spellings are mixed in, and the empty list leaves the number
    // of threads to the program.
    for (const std::vector<std::string>& threads :
         {std::vector<std::string>{"-j", "4"}, {"--jobs=2"}, {"-j16"}, {}}) {
      std::vector<std::string> many = threads;
      many.insert(many.end(), args.begin(), args.end());
      const ChildResult r = runChild(kProgram, many);
      EXPECT_EQ(r.exitStatus, 0);
      // The messages are compared too: the counts and first places that the warnings report must
      // not depend on which band a thread happened to finish first.
      EXPECT_EQ(r.err, reference.err);
      EXPECT_TRUE(r.out == reference.out) << layout[1] << " with " << many[0];
    }
  }
}

// ---- -o through links and descriptors -------------------------------------------------------

struct LinkCase {
  const char* name;
  // A target that starts with "ABS:" is made absolute inside the scratch folder when the test
  // runs, as that folder's path is not known when the table is written. Other targets go into the
  // link as they stand, relative to the folder that holds the link.
  std::vector<std::pair<std::string, std::string>> links;  // name in the folder, what it says
  std::string output;                                      // the -o argument, in the folder
  std::string lands;                                       // the regular file that gets the text
  bool landsExists;                                        // whether it holds an old text first
};

void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << c.name;
}

class OutputLinkTest : public ScratchTest, public ::testing::WithParamInterface<LinkCase> {};

// The text goes to the file the link names; every link stays the link it was, and nothing else
// is left in the folder.
TEST_P(OutputLinkTest, WritesThroughToTheLinkedFile) {
  const LinkCase& c = GetParam();
  const std::string picture = write("sheet.bmp", sheetBytes(Sheet::Row0x16x32));
  // Made for each case, also those that do not use it, so the expected entries can list "sub"
  // without a condition.
  fs::create_directories(path("sub"));
  if (c.landsExists) write(c.lands, "old text\n");
  // Only the first part of a path is kept, because the folder is compared by its top-level names:
  // "sub/real.s" counts as "sub". The set absorbs the duplicate.
  std::set<std::string> expected = {"sheet.bmp", "sub", fs::path(c.lands).begin()->string()};
  for (const auto& [name, target] : c.links) {
    const std::string text = target.starts_with("ABS:") ? path(target.substr(4)) : target;
    ASSERT_EQ(::symlink(text.c_str(), path(name).c_str()), 0) << name;
    expected.insert(fs::path(name).begin()->string());
  }
  const ChildResult r =
      runChild(kProgram, {"--size", "16", "--masked", picture, "-o", path(c.output)});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(read(path(c.lands)), masked16Golden());
  // A rename over the link would also give the right text when read through it, so reading alone
  // proves too little; each link must still be one, including those in the middle of a chain.
  for (const auto& [name, target] : c.links) {
    std::error_code error;
    EXPECT_TRUE(fs::is_symlink(path(name), error)) << name << " is no longer a link";
  }
  EXPECT_EQ(entries(), expected);
}

// RelativeFromItsOwnFolder fails if "../real.s" is resolved from the working directory. Chain goes
// through three links in two folders, and its last step has to start from sub. In the dangling
// case the target is created and the link is not replaced by a file.
INSTANTIATE_TEST_SUITE_P(
    Links, OutputLinkTest,
    ::testing::Values(
        LinkCase{"ToAFile", {{"link.s", "real.s"}}, "link.s", "real.s", true},
        LinkCase{"RelativeFromItsOwnFolder",
                 {{"sub/link.s", "../real.s"}},
                 "sub/link.s",
                 "real.s",
                 true},
        LinkCase{"Absolute", {{"link.s", "ABS:sub/real.s"}}, "link.s", "sub/real.s", true},
        LinkCase{"Chain",
                 {{"a.s", "b.s"}, {"b.s", "sub/c.s"}, {"sub/c.s", "../real.s"}},
                 "a.s",
                 "real.s",
                 true},
        LinkCase{"DanglingCreatesItsTarget", {{"link.s", "made.s"}}, "link.s", "made.s", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScratchTest, DashOutputIsStandardOutput) {
  const std::string picture = write("sheet.bmp", sheetBytes(Sheet::Row0x16x32));
  const ChildResult r = runChild(kProgram, {"--size", "16", "--masked", picture, "-o", "-"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, masked16Golden());
  EXPECT_EQ(entries(), (std::set<std::string>{"sheet.bmp"}));
}

// A link to a descriptor (as /dev/stdout is) writes where that descriptor points, the link kept.
TEST_F(ScratchTest, LinkToADescriptorWritesToIt) {
  const std::string picture = write("sheet.bmp", sheetBytes(Sheet::Row0x16x32));
  const std::string link = path("stdout-link");
  // /proc/self names whichever process looks it up, so the link leads to the converter's own
  // standard output and not to that of the test.
  ASSERT_EQ(::symlink("/proc/self/fd/1", link.c_str()), 0);
  const ChildResult r = runChild(kProgram, {"--size", "16", "--masked", picture, "-o", link},
                                 stdoutTo(path("out.txt")));
  // The child's standard output was sent to out.txt, and the text must arrive there through the
  // link. A regular file put in the link's place would leave out.txt empty.
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(read(path("out.txt")), masked16Golden());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(entries(), (std::set<std::string>{"sheet.bmp", "stdout-link", "out.txt"}));
}

TEST_F(ScratchTest, LinkToAFifoWritesThrough) {
  const std::string picture = write("sheet.bmp", sheetBytes(Sheet::Row0x16x32));
  const std::string fifo = path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The target is relative, so it is found from the folder of the link; the program has to see
  // that a pipe stands behind it and not a regular file.
  ASSERT_EQ(::symlink("pipe", path("link").c_str()), 0);
  std::string received;
  std::thread reader([&] { received = read(fifo); });
  const ChildResult r =
      runChild(kProgram, {"--size", "16", "--masked", picture, "-o", path("link")});
  // Opening for writing without blocking succeeds only while a reader has the pipe open or waits
  // for it. If the child never opened the pipe, this wakes the reader and the close gives it an
  // end of file; if the reader is done, the open simply fails.
  if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
  reader.join();
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(received, masked16Golden());
  EXPECT_TRUE(fs::is_symlink(path("link")));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// ---- -o interrupted --------------------------------------------------------------------------

// A 1-bit sheet of 16×16 sprites: a few bytes a row, 976 bytes of text a sprite.
std::string oneBitSheet(std::uint32_t sprites) {
  const std::size_t rows = 16 * std::size_t{sprites};
  // Sixteen pixels at one bit take 2 bytes, and bitmap rows are padded to a multiple of 4, hence 4
  // bytes a row. Only the first two are set; the padding stays zero.
  std::vector<std::uint8_t> data(4 * rows, 0);
  // 0x55 is 01010101, so palette entries 0 and 1 alternate and each pixel is black or white. A
  // masked row is 6 + 3 * 17 + 2 commas + 2 line-end bytes = 61 characters, and 16 of them make
  // the 976 bytes given above, before any label.
  for (std::size_t at = 0; at < data.size(); at += 4) data[at] = data[at + 1] = 0x55;
  BmpSpec shape;
  shape.bitsPerPixel = 1;
  shape.palette = {kArgbBlack, kArgbWhite};
  const std::vector<std::uint8_t> bmp = makeBmpWithData(16, static_cast<int>(rows), shape, data);
  return {bmp.begin(), bmp.end()};
}

// Whether the process has a file of the folder open other than the picture: it is writing.
bool writingInto(int pid, const std::string& folder, const std::string& picture) {
  // The child may end, or close a descriptor, between listing and reading. The error code turns
  // that into an entry that does not count, where the other form of read_symlink would throw.
  std::error_code error;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const std::string target = fs::read_symlink(e.path(), error).string();
    // Appending the slash keeps a folder whose name merely begins the same from matching. An
    // unnamed file also passes, as Linux shows it under the folder it was opened in. The picture
    // is left out because it is open for reading from early on.
    if (!error && target.starts_with(folder + "/") && target != picture) return true;
  }
  return false;
}

class InterruptedOutputTest : public ScratchTest, public ::testing::WithParamInterface<int> {};

TEST_P(InterruptedOutputTest, LeavesTheOldFileAndNothingBeside) {
  const int signal = GetParam();
  if (signal == SIGKILL) {
    // Nothing can clean up after SIGKILL: only an unnamed file vanishes by itself.
    const int probe = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
    // Where the file system has no unnamed files, a program can only use a named one, and a kill
    // in the middle leaves it behind. The case would then say nothing about the program, so it is
    // skipped.
    if (probe < 0) GTEST_SKIP() << "no unnamed files on this file system";
    ::close(probe);
  }
  // 200,000 sprites: hundreds of MB of text.
  const std::string picture = write("sheet.bmp", oneBitSheet(200000));
  const std::string out = write("sheet.s", "old text\n");
  // Started without waiting, since the signal has to arrive while the child is still at work. From
  // here on the process must be reaped by waitChild.
  const int pid = startChild(kProgram, {"--size", "16", "--masked", picture, "-o", out});
  bool writing = false;
  // Looks about once a millisecond, up to 5,000 times, and stops as soon as the output is seen
  // open. A fixed delay could fall before the writing starts or after it ends.
  for (int i = 0; i < 5000 && !writing; ++i) {
    writing = writingInto(pid, dir_.string(), picture);
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, signal);
  // The child is reaped before the first assertion that can leave the test, so a failure leaves no
  // process behind and none still writes to the folder.
  const int status = waitChild(pid);
  ASSERT_TRUE(writing) << "never saw the output open";
  ASSERT_TRUE(WIFSIGNALED(status)) << "finished before the signal";
  // The child must be seen to die of the signal itself, not to exit with a status after catching
  // it: shells and make rely on that difference to stop as well.
  EXPECT_EQ(WTERMSIG(status), signal);
  EXPECT_EQ(read(out), "old text\n");
  EXPECT_EQ(entries(), (std::set<std::string>{"sheet.bmp", "sheet.s"}));
}

// SIGKILL cannot be caught, so it tests how the output is written, while the other three could
// also be met by a handler that cleans up. The case names are the short signal names, such as INT.
INSTANTIATE_TEST_SUITE_P(Signals, InterruptedOutputTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

// Threads reserve address space a limit on it counts: under one, the default is one thread, and
// what one thread converts within the limit still converts.
TEST_F(ScratchTest, UnderAnAddressSpaceLimitTheDefaultStillConverts) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than any budget";
#endif
  const std::string picture = write("sheet.bmp", oneBitSheet(20000));
  const ChildResult one = runChild(kProgram, {"-j", "1", "--size", "16", "--masked", picture});
  ASSERT_EQ(one.exitStatus, 0) << one.err;
  // The limit is 300 << 20 bytes, that is 300 MiB of address space, reserved memory included. No
  // -j is passed, because the choice made by default is the thing under test; the earlier run on
  // one thread supplies the text to compare with.
  const ChildResult limited = runChild(
      "/usr/bin/prlimit",
      {"--as=" + std::to_string(300 << 20), "--", kProgram, "--size", "16", "--masked", picture});
  EXPECT_EQ(limited.exitStatus, 0) << limited.err;
  EXPECT_TRUE(limited.out == one.out);
}

// ---- small files that declare large pictures -------------------------------------------------

// What refusing a small file may cost in address space, whatever size it declares.
constexpr int kSmallFileBudgetMiB = 64;

struct MemoryCase {
  const char* name;
  // A function and not a string, so the file is built only when its own case runs and not when the
  // table is set up.
  std::function<std::string()> file;
  int budgetMiB;
  std::string reason;  // what the one line of refusal says
};

void PrintTo(const MemoryCase& c, std::ostream* os) {
  *os << c.name;
}

class MemoryTest : public ScratchTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryTest, RefusedWithinItsBudget) {
  const MemoryCase& c = GetParam();
  const std::string picture = write("picture", c.file());
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers reserve more address space than any budget: the reason only.
  const ChildResult r = runChild(kProgram, {"--size", "16", picture});
#else
  // The budget is shifted from MiB to bytes: 64 << 20 is 67,108,864. prlimit sets the limit on
  // itself and then becomes the program, so decoding has to fit in it along with the program's own
  // code and libraries.
  const ChildResult r = runChild("/usr/bin/prlimit", {"--as=" + std::to_string(c.budgetMiB << 20),
                                                      "--", kProgram, "--size", "16", picture});
#endif
  EXPECT_EQ(r.exitStatus, 1);
  // The exact reason is required, as a run that simply ran out of memory would also fail; the
  // message proves that the file was judged by its content.
  EXPECT_EQ(r.err, "ky-convert: " + picture + ": " + c.reason + "\n");
}

std::string bmpHeader(std::int32_t width, std::int32_t height, std::uint16_t bpp,
                      std::uint32_t compression, std::uint32_t fileSize) {
  std::string h = "BM";
  // Writes the lowest byte first, as bitmap headers need, and keeps as many bytes as asked:
  // put(40, 4) gives 28 00 00 00.
  const auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) h.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // The last field is where the pixels start: 54 bytes of headers, plus a palette of 256 entries
  // of 4 bytes when the depth is 8 or less, 1,078 in all. The size of the file is whatever the
  // caller declares and need not be true.
  put(fileSize, 4), put(0, 4), put(54 + (bpp <= 8 ? 1024 : 0), 4);
  put(40, 4), put(static_cast<std::uint32_t>(width), 4), put(static_cast<std::uint32_t>(height), 4);
  put(1, 2), put(bpp, 2), put(compression, 4);
  h.append(20, '\0');  // image size, resolution, colour counts
  // Zeros keep the palette's place, so the declared start of the pixels stays right; a caller that
  // needs colours overwrites them from byte 54 on.
  if (bpp <= 8) h.append(1024, '\0');
  return h;
}

// The first file holds 54 + 8 = 62 bytes and declares 11000 * 11000 * 3, or 363 million bytes of
// pixels. Run-length data has no fixed size, so the second cannot be refused by its size alone; it
// declares 1,000,000 bytes and stops after a single run of 4 pixels.
INSTANTIATE_TEST_SUITE_P(
    SmallFiles, MemoryTest,
    ::testing::Values(
        MemoryCase{"Bitmap62Bytes",
                   [] { return bmpHeader(11000, 11000, 24, 0, 62) + std::string(8, '\0'); },
                   kSmallFileBudgetMiB,
                   "dimensions impossibles: 11000 × 11000 pixels ne tiennent pas dans un fichier "
                   "de 62 octets; enregistrez l'image de nouveau en PNG ou en BMP"},
        MemoryCase{
            "CutRle",
            [] { return bmpHeader(11000, 11000, 8, 1, 1000000) + std::string("\x04\x00", 2); },
            kSmallFileBudgetMiB,
            "données de pixels tronquées; enregistrez l'image de nouveau en PNG ou en BMP"}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    SmallOtherFormats, MemoryTest,
    ::testing::Values(
        MemoryCase{"PngWithoutItsData",
                   [] { return png(16384, 8192, [](std::uint32_t) { return std::string(); }); },
                   kSmallFileBudgetMiB,
                   "image PNG illisible: données compressées trop courtes pour la taille déclarée; "
                   "enregistrez l'image de nouveau en PNG ou en BMP"},
        MemoryCase{"GifScreenWithoutPixels",
                   [] {
                     // The sizes are stored lowest byte first: 00 40 and 00 20 are 16384 and 8192,
                     // whose product is the 134217728 of the message. The lengths 13 and 15 are
                     // needed because of the zero bytes inside the literals. Six zeros are the
                     // palette of two colours.
                     return std::string("GIF89a\x00\x40\x00\x20\x80\x00\x00", 13) +
                            std::string(6, '\0') +
                            std::string(
                                "\x2C\x00\x00\x00\x00\x00\x40\x00\x20\x00\x02\x01\x04\x00\x3B", 15);
                   },
                   kSmallFileBudgetMiB,
                   "image GIF illisible: données de pixels incomplètes (1 pixel sur 134217728); "
                   "enregistrez l'image de nouveau en PNG ou en BMP"},
        MemoryCase{"Jpeg",
                   [] {
                     // The frame header declares 8192 rows of 16384 pixels, highest byte first,
                     // and its length, 0x11 = 17, covers the nine component bytes added after it.
                     // The refusal concerns the format, so no image data has to follow.
                     return std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x20\x00\x40\x00\x03", 12) +
                            std::string(9, '\x11') + std::string("\xFF\xD9", 2);
                   },
                   kSmallFileBudgetMiB,
                   "image JPEG refusée: un format avec perte ne garde pas quatre couleurs exactes; "
                   "enregistrez-la en PNG ou en BMP"},
        MemoryCase{"Ppm", [] { return std::string("P6\n16384 8192\n255\n"); }, kSmallFileBudgetMiB,
                   "image PPM non prise en charge: enregistrez-la en PNG ou en BMP"}),
    [](const auto& p) { return std::string(p.param.name); });

// Large pictures cost their height, not their area: only the columns sprites read are kept.
constexpr long kLargePictureBudgetKiB = 256 << 10;

// A gradient, so that every pixel is a colour of its own: the most a picture can cost to hold.
// The files are written a piece at a time: a child's peak counts what its parent held.
TEST_F(ScratchTest, WidePngIsHeldInItsReadColumnsOnly) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory is no measure of the program's";
#endif
  const std::string picture = path("large.png");
  {
    // The block closes the file before the child starts; otherwise its last bytes could still be
    // in the stream's buffer.
    std::ofstream out(picture, std::ios::binary);
    streamPng(
        16384, 8192,
        [](std::uint32_t y) {
          // Filling the row with 0xFF first sets each alpha byte to opaque, as the loop writes
          // only the three colour bytes of each group of four.
          std::string row(16384 * 4, '\xFF');
          for (std::uint32_t x = 0; x < 16384; ++x) {
            // Red and green hold the low and high bytes of x, and blue the low byte of y: x 300, y
            // 2 gives 44, 1, 2. Neighbouring pixels thus differ, and few of them are exact shades.
            row[4 * x] = static_cast<char>(x);
            row[4 * x + 1] = static_cast<char>(x >> 8);
            row[4 * x + 2] = static_cast<char>(y);
          }
          return row;
        },
        [&](const std::string& piece) { out << piece; });
  }
  const ChildResult r = runChild(kProgram, {"--size", "16", picture, "-o", "/dev/null"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  // 256 << 10 KiB is 256 MiB. At 4 bytes a pixel the whole picture would take 16384 * 8192 * 4
  // bytes, or 512 MiB, so holding it that way cannot pass; the 16 columns that are read take a
  // small part of that.
  EXPECT_LT(r.peakKiB, kLargePictureBudgetKiB);
}

TEST_F(ScratchTest, WideBitmapIsHeldInItsReadColumnsOnly) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory is no measure of the program's";
#endif
  constexpr std::int32_t kEdge = 11000;
  const std::string picture = path("large.bmp");
  {
    // The file size is declared as 0, so the program has to accept a header that leaves it out and
    // go by what the file really holds.
    std::string header = bmpHeader(kEdge, kEdge, 8, 0, 0);
    for (int i = 0; i < 256; ++i) {  // every index names a colour: a gray of its own
      // Palette entries take four bytes from byte 54 on. Setting the first three to i makes entry
      // i the gray i, i, i and leaves the fourth at zero.
      for (int k = 0; k < 3; ++k) header[54 + 4 * i + k] = static_cast<char>(i);
    }
    std::ofstream out(picture, std::ios::binary);
    out << header;
    // Rounds the row up to a multiple of 4, as bitmaps require. 11000 is one already, (11003 / 4)
    // * 4 = 11000, but the formula stays right if kEdge is changed.
    std::string row((kEdge + 3) / 4 * 4, '\0');
    for (std::int32_t y = 0; y < kEdge; ++y) {
      for (std::size_t x = 0; x < row.size(); ++x) row[x] = static_cast<char>((x + y) & 0xFF);
      out << row;
    }
  }
  const ChildResult r = runChild(kProgram, {"--size", "16", picture, "-o", "/dev/null"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  // At 4 bytes a pixel this picture would take 484 million bytes against a limit of 256 MiB, about
  // 268 million.
  EXPECT_LT(r.peakKiB, kLargePictureBudgetKiB);
}

// ---- other formats: one French line, or nothing ----------------------------------------------

TEST_F(ScratchTest, DamagedPngIsOneLineAndAGoodOneNone) {
  const auto sheetRow = [](std::uint32_t y) {
    std::string row;
    // One black pixel and the rest opaque white: exact shades only, in a size that fits 16×16
    // sprites, so that there is nothing to warn about and any line on standard error comes from
    // elsewhere.
    for (int x = 0; x < 16; ++x)
      row += y == 0 && x == 0 ? std::string("\0\0\0\xFF", 4) : std::string("\xFF\xFF\xFF\xFF", 4);
    return row;
  };
  const std::string good = write("good.png", png(16, 32, sheetRow));
  const ChildResult ok = runChild(kProgram, {"--size", "16", good});
  EXPECT_EQ(ok.exitStatus, 0);
  EXPECT_EQ(ok.err, "");
  // Compressed data that libpng cannot inflate, under right checksums: libpng's own report
  // would go to standard error.
  const std::string header = be32(16) + be32(32) + std::string("\x08\x06\x00\x00\x00", 5);
  // The chunks carry correct checksums, so reading gets as far as decompression. After the
  // two-byte zlib header the data is 0xFF throughout, whose first bits name a block type that
  // deflate does not have.
  const std::string bad =
      write("bad.png", std::string("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) +
                           pngChunk("IDAT", "\x78\x9C" + std::string(200, '\xFF')) +
                           pngChunk("IEND", ""));
  const ChildResult refused = runChild(kProgram, {"--size", "16", bad});
  EXPECT_EQ(refused.exitStatus, 1);
  // The whole stream is compared, so a line printed by the library itself beside the program's own
  // would fail the test.
  EXPECT_EQ(refused.err,
            "ky-convert: " + bad +
                ": image PNG illisible: données endommagées ou incomplètes; enregistrez "
                "l'image de nouveau en PNG ou en BMP\n");
}

// ---- help and version ------------------------------------------------------------------------

TEST(HelpTest, ListsEveryOption) {
  for (const char* flag : {"--help", "-h"}) {
    const ChildResult r = runChild(kProgram, {flag});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    // The short options are searched with their comma because "-h", "-j" and "-o" also occur
    // inside --help, --jobs and --output, and would be found even if the short form were not
    // listed.
    for (const char* option :
         {"--reverse", "--size", "16|32", "--format", "graphlib|genlib", "--masked", "--size-lines",
          "--name", "--sprite-name", "--comment", "-o,", "--output", "--colours", "--strict", "-j,",
          "--jobs", "-h,", "--help", "--version"}) {
      EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
  }
}

TEST(HelpTest, HelpWinsOverAMissingPicture) {
  // With no picture this command line is otherwise a usage error with exit 2, so the help has to
  // be settled before that check is made.
  const ChildResult r = runChild(kProgram, {"--size", "16", "--help"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(r.out.starts_with("Usage: ky-convert")) << r.out;
}

}  // namespace
}  // namespace ky::test
