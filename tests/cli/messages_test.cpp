// Every message ky-convert and ky print, one run each, held to the one typography and grammar:
// no space before ":" ";" "?" "!" (outside « » quotes), no "(s)", no 0 or 1 before a plural, one
// line each, every usage error pointing to the help, and every picture refused saying what to do.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/cli/scratch_folder.h"
#include "tests/cli/test_bitmap.h"
#include "tests/picture/png_fixture.h"

namespace ky::test {
namespace {

// The build passes the program's path in as a macro. Table rows point at this string instead of
// copying it, and the usage check tells the two programs apart by that address, so a row must name
// this very object.
const std::string kConvert = KY_CONVERT_PATH;
#ifdef KY_PATH
const std::string kKy = KY_PATH;
#else
// Still defined without the window program, because the body of the shared test names kKy in both
// builds. The rows that would run it sit under the same macro further down.
const std::string kKy;  // no window program in this build
#endif

// Picture: a refusal that also says what to do with the picture.
enum class Kind { Usage, Refusal, Picture, Warnings, Text };

// One run of a program and how its output is judged. The rows are plain aggregates, so the order
// of the fields is the order in which the tables fill them in.
struct Message {
  const char* name;
  // Must be &kConvert or &kKy. A pointer to an equal copy would start the right program but miss
  // the address comparison that picks the expected help ending.
  const std::string* program;
  std::vector<std::string> args;  // "@S" is the file named S in the scratch folder, "@@S" @ it
  // Decides the stream and the checks. Text reads standard output and stops after the typography.
  // Usage wants status 2 and one line, Refusal and Picture want status 1 and one line. Warnings
  // fixes neither the status nor the number of lines, which is why the --strict run on wide.bmp
  // can be listed under it.
  Kind kind;
};

// What is wrong with one line, or empty.
std::string fault(std::string line) {
  // Quoted characters are examples, not punctuation: « : » in the help.
  line = std::regex_replace(line, std::regex("« [^»]* »"), "«»");
  // Built once, on the first call, since compiling a regex is slow. In the third form, the
  // character before the 0 or 1 must not be a digit, comma or point, so "10 lignes" passes while
  // ": 1 lignes" is caught. The fourth starts at 2 and wants a separator after the noun, so "1
  // ligne" and "3 lignes" pass and "3 valeur dans" is caught. A noun absent from these lists is
  // not checked.
  static const std::vector<std::pair<std::regex, const char*>> forbidden = {
      {std::regex("[ \u00A0][:;?!]( |$)"), "a space before : ; ? or !"},
      {std::regex("\\(s\\)"), "(s)"},
      {std::regex("(^|[^0-9,.])[01] (lignes|valeurs|sprites|pixels|noms|couleurs|étiquettes|"
                  "autres|octets|fils|images|textes)\\b"),
       "0 or 1 before a plural"},
      {std::regex("\\b([2-9]|[1-9][0-9]+) (ligne|valeur|sprite|pixel|nom|couleur|étiquette|"
                  "octet)( |,|\\.|:|$)"),
       "a plural count before a singular"},
  };
  // The first form that matches wins, so a line with two faults reports the one listed earlier.
  // MessageFaults compares these descriptions word for word; change both together.
  for (const auto& [form, what] : forbidden)
    if (std::regex_search(line, form)) return what;
  // The empty string means no fault, and both tests compare against it.
  return {};
}

// A next step: a verb in the imperative after what happened ("…; enregistrez-la en PNG").
bool saysWhatToDo(const std::string& line) {
  // Wants a colon, semicolon or comma, a space, one lowercase word in "ez", perhaps "-la", then
  // another space. "; enregistrez-la de nouveau" and ": enlevez --reverse" match. "voulez-vous"
  // does not, because a hyphen follows the "ez", and neither does a verb that ends the line, so an
  // instruction needs something after its verb.
  static const std::regex step("[:;,] [a-zéè]+ez(-la)? ");
  return std::regex_search(line, step);
}

// Works on its own copy, so calls can be nested to patch several bytes of one good file. The
// length stays the same as long as the offset lies inside the text; an offset past the end throws
// std::out_of_range.
std::string withByte(std::string bytes, std::size_t at, char value) {
  bytes.replace(at, 1, 1, value);
  return bytes;
}

// Splits at newlines without inventing an empty line after the last one: "a\nb\n" gives two lines,
// and so does "a\nb". A blank line does count, so "a\n\n" also gives two and fails the checks that
// ask for a single line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // Without a final newline, end is npos and the length becomes huge; substr then cuts it down
    // to what is left of the text.
    lines.push_back(text.substr(start, end - start));
    // Leaving here matters: npos + 1 wraps to 0, and the loop would start over from the beginning
    // for ever.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Column 0 is black and the rest has the given colour, so each sheet holds two colours unless
// black itself is asked for.
std::string sheet(int width, int height, std::uint32_t colour) {
  return makeBitmap24(width, height, [colour](int x, int) { return x == 0 ? kBmpBlack : colour; });
}

// GoogleTest builds a new fixture for each row, so the whole set of input files is written again
// before each run, and a run that writes over one of them cannot disturb the next.
class MessagesTest : public ScratchFolder, public ::testing::WithParamInterface<Message> {
 protected:
  void SetUp() override {
    // GoogleTest calls only the most derived SetUp, so the base class's preparation would be
    // skipped without this call. It comes before the first file is written.
    ScratchFolder::SetUp();
    // At --size 16 this is two sprites, one above the other. The row OneUnusedName counts on that:
    // it gives three names, which leaves exactly one over. Changing the height changes which
    // grammar that row exercises.
    write("good.bmp", sheet(16, 32, kBmpWhite));
    write("wide.bmp", sheet(40, 40, kBmpWhite));  // too wide and not whole sprites
    write("near.bmp", sheet(16, 16, kBmpNearGray));
    // Made without sheet(), whose black first column would leave something to draw; this one is a
    // single colour throughout.
    write("blank.bmp", makeBitmap24(16, 16, [](int, int) { return kBmpRed; }));
    write("one.s", " dc.w 1,2,3\n");
    // The same assembly text under a palette's extension, so that --shades finds a file it can
    // open but whose content is no palette.
    write("one.s.gpl", " dc.w 1,2,3\n");
    write("value.s", " dc.w 1\n");
    // Three values on the first row and two on the second, for the refusal of rows whose lengths
    // differ.
    write("rows.s", std::string(" dc.w 1,2,3\n") + " dc.w 1,2\n");
    write("empty.s", "");
    // An argument file that itself names another one. other.flags is not written, as the refusal
    // is expected for the nesting.
    write("nested.flags", "--size 16\n@other.flags\n");
    const std::string good = sheet(16, 32, kBmpWhite);
    // The whole file is 54 bytes of headers and 32 rows of 48 bytes, 1590 in all. Dropping 100
    // leaves the headers intact and cuts into the pixels, so the refusal has to come from
    // comparing the declared size with the data present.
    write("cut.bmp", good.substr(0, good.size() - 100));
    // Bytes 18 and 22 start the little-endian width and height. Setting the second byte of each to
    // 0x7F turns 0x0010 into 0x7F10, or 32528, and 0x0020 into 0x7F20, or 32544. The file itself
    // stays small.
    write("huge.bmp", withByte(withByte(good, 19, '\x7F'), 23, '\x7F'));  // 32528 × 32544
    // Offset 30 is where the header's compression field starts.
    write("embedded.bmp", withByte(good, 30, 4));                         // JPEG inside
    // The length is given because the literal contains zero bytes, at which a plain conversion
    // would stop. The 16 bytes are the signature, the chunk length and the type IHDR, so the file
    // ends just before the width.
    write("cut.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16));
    write("cut.gif", "GIF89a\x10\x00");
    // Just enough of a JFIF header to recognise the format; no picture follows. The 11 counts the
    // zero bytes inside and at the end.
    write("photo.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11));
    // A little-endian TIFF header alone: byte order, magic number and the offset of the first
    // directory.
    write("scan.tif", std::string("II*\0\x08\0\0\0", 8));
    write("notes.txt", "hello\n");
    write("empty.bmp", "");
    // Two blocks of 32 rows around one of a single row, under labels of which one has an accent.
    // The short block is the one the refusal is about, and a count of 1 there tests the singular.
    std::string graphlib = "clair:\n";
    for (int i = 0; i < 32; ++i) graphlib += " dc.l 0\n";
    graphlib += "foncé:\n dc.l 0\nmask:\n";
    for (int i = 0; i < 32; ++i) graphlib += " dc.l 0\n";
    write("blocks.s", graphlib);
    // A folder where a file is expected: as the picture, as the output and as the rule file.
    std::filesystem::create_directory(dir_ / "folder");
  }
};

// Expands the file arguments, runs the program once and applies the typography checks to each line
// of the chosen stream. The checks on prefix, exit status and ending come afterwards and depend on
// the kind.
TEST_P(MessagesTest, OneTypographyAndGoodGrammar) {
  const Message& m = GetParam();
  std::vector<std::string> args = m.args;
  for (std::string& a : args) {
    // Tested before the single "@", which would match as well. "@@nested.flags" becomes an "@"
    // followed by the full path, the form the program takes for an argument file. Arguments
    // without "@", such as "-", go through unchanged.
    if (a.starts_with("@@")) {
      a = "@" + path(a.substr(2));  // an argument file
    } else if (a.starts_with("@")) {
      a = path(a.substr(1));
    }
  }
  const ChildResult r = runChild(*m.program, args);
  // A reference into r, so r has to outlive it. The other stream is not checked, only printed if
  // this one is empty.
  const std::string& said = m.kind == Kind::Text ? r.out : r.err;
  // Has to stop the test: with no lines, the loops below would have nothing to check and a silent
  // program would pass as a warning.
  ASSERT_FALSE(said.empty()) << "nothing said; out: " << r.out << "err: " << r.err;
  const std::vector<std::string> lines = linesOf(said);
  for (const std::string& line : lines) EXPECT_EQ(fault(line), "") << line;
  // Help and version text carries no program name at the start of its lines and has no exit status
  // checked here.
  if (m.kind == Kind::Text) return;
  const std::string name = *m.program == kKy ? "ky: " : "ky-convert: ";
  // Applies to each line of a run with several warnings, so that a line stays attributable in the
  // output of a long build.
  for (const std::string& line : lines) EXPECT_TRUE(line.starts_with(name)) << line;
  if (m.kind == Kind::Usage) {
    EXPECT_EQ(r.exitStatus, 2);
    // Stops here on any other count, since the next check reads only the first line and would say
    // nothing about the rest.
    ASSERT_EQ(lines.size(), 1u) << said;
    // The pointer to the help must be the very end of the line, with no full stop after it.
    EXPECT_TRUE(
        lines[0].ends_with(m.program == &kKy ? "(voir ky --help)" : "(voir ky-convert --help)"))
        << lines[0];
  } else if (m.kind == Kind::Refusal || m.kind == Kind::Picture) {
    // A refusal about the files ends with 1, a mistake in the command line with 2, which lets a
    // calling script tell them apart.
    EXPECT_EQ(r.exitStatus, 1);
    ASSERT_EQ(lines.size(), 1u) << said;
    if (m.kind == Kind::Picture) {
      // Plain refusals are let off this check; a row opts in by using Kind::Picture.
      EXPECT_TRUE(saysWhatToDo(lines[0])) << lines[0];
    }
  }
}

// GoogleTest wants these names unique within one instantiation and made of letters and digits.
// "Help" may occur twice because the prefixes KyConvert and Ky differ.
const auto caseName = [](const auto& info) { return std::string(info.param.name); };

// Inputs that SetUp does not write, such as none.bmp, none.s, none.flags, none.gpl and the folder
// nowhere, are absent on purpose: those rows test what is said about a missing file. Creating one
// of them in SetUp would change what its row tests. To cover a new message, add a row here, and a
// file in SetUp if it needs one.
INSTANTIATE_TEST_SUITE_P(
    KyConvert, MessagesTest,
    ::testing::Values(
        Message{"Help", &kConvert, {"--help"}, Kind::Text},
        Message{"Version", &kConvert, {"--version"}, Kind::Text},
        Message{"UnknownOption", &kConvert, {"--bogus", "@good.bmp"}, Kind::Usage},
        Message{"NearOption", &kConvert, {"--colrs", "@good.bmp"}, Kind::Usage},
        Message{"FlagWithValue", &kConvert, {"--strict=1", "@good.bmp"}, Kind::Usage},
        Message{"MissingValue", &kConvert, {"@good.bmp", "--size"}, Kind::Usage},
        Message{"BadSize", &kConvert, {"--size", "8", "@good.bmp"}, Kind::Usage},
        Message{"BadFormat", &kConvert, {"--format", "x", "@good.bmp"}, Kind::Usage},
        Message{"BadJobs", &kConvert, {"-j", "0", "@good.bmp"}, Kind::Usage},
        Message{"BadName", &kConvert, {"--name", "a\nb", "@good.bmp"}, Kind::Usage},
        Message{"EmptyOutput", &kConvert, {"-o", "", "@good.bmp"}, Kind::Usage},
        Message{"FormatAt16",
                &kConvert,
                {"--size", "16", "--format", "genlib", "@good.bmp"},
                Kind::Usage},
        Message{"MaskedAt32", &kConvert, {"--masked", "@good.bmp"}, Kind::Usage},
        Message{"NoPicture", &kConvert, {}, Kind::Usage},
        Message{"NoText", &kConvert, {"--reverse"}, Kind::Usage},
        Message{"StandardInputTwice", &kConvert, {"-", "-"}, Kind::Usage},
        Message{"DepfileWithoutTarget", &kConvert, {"-M", "@x.d", "@good.bmp"}, Kind::Usage},
        Message{"NameMakeCannotRead",
                &kConvert,
                {"-M", "@x.d", "-MT", "a;b", "@good.bmp"},
                Kind::Usage},
        Message{"WatchWithoutOutput", &kConvert, {"--watch", "@good.bmp"}, Kind::Usage},
        Message{"NamesTwoWays",
                &kConvert,
                {"--name-from-file", "--sprite-name", "a", "@good.bmp"},
                Kind::Usage},
        Message{"MissingArgumentFile", &kConvert, {"@@none.flags"}, Kind::Usage},
        Message{"NestedArgumentFile", &kConvert, {"@@nested.flags"}, Kind::Usage},
        Message{"NameClash",
                &kConvert,
                {"--size", "16", "--name-from-file", "@good.bmp", "@good.bmp"},
                Kind::Refusal},
        Message{
            "ForwardOnlyWithReverse", &kConvert, {"--reverse", "--strict", "@one.s"}, Kind::Usage},
        Message{"ColoursToAFile", &kConvert, {"--colours", "-o", "@x", "@good.bmp"}, Kind::Usage},
        Message{"OutputOnThePicture",
                &kConvert,
                {"--size", "16", "@good.bmp", "-o", "@good.bmp"},
                Kind::Usage},
        Message{"TwoOutputsOnOneFile",
                &kConvert,
                {"--size", "16", "@good.bmp", "-o", "@x.s", "-M", "@x.s"},
                Kind::Usage},
        Message{"RuleOnAFolder",
                &kConvert,
                {"--size", "16", "@good.bmp", "-o", "@x.s", "-M", "@folder"},
                Kind::Refusal},
        Message{"MissingPicture", &kConvert, {"@none.bmp"}, Kind::Refusal},
        Message{"FolderAsPicture", &kConvert, {"@folder"}, Kind::Refusal},
        Message{"CutBitmap", &kConvert, {"@cut.bmp"}, Kind::Picture},
        Message{"HugeBitmap", &kConvert, {"@huge.bmp"}, Kind::Picture},
        Message{"BitmapVariant", &kConvert, {"@embedded.bmp"}, Kind::Picture},
        Message{"CutPng", &kConvert, {"@cut.png"}, Kind::Picture},
        Message{"CutGif", &kConvert, {"@cut.gif"}, Kind::Picture},
        Message{"Jpeg", &kConvert, {"@photo.jpg"}, Kind::Picture},
        Message{"Tiff", &kConvert, {"@scan.tif"}, Kind::Picture},
        Message{"NotAPicture", &kConvert, {"@notes.txt"}, Kind::Picture},
        Message{"EmptyPicture", &kConvert, {"@empty.bmp"}, Kind::Picture},
        Message{"OutputInMissingFolder",
                &kConvert,
                {"--size", "16", "@good.bmp", "-o", "@nowhere/x.s"},
                Kind::Refusal},
        Message{"OutputIsAFolder",
                &kConvert,
                {"--size", "16", "@good.bmp", "-o", "@folder"},
                Kind::Refusal},
        Message{"SheetWarnings", &kConvert, {"@wide.bmp"}, Kind::Warnings},
        Message{"ColourWarnings", &kConvert, {"--size", "16", "@near.bmp"}, Kind::Warnings},
        Message{"NothingVisible", &kConvert, {"--size", "16", "@blank.bmp"}, Kind::Warnings},
        Message{"LabelTooLongForA68k",
                &kConvert,
                {"--size", "16", "--name", std::string(130, 'n'), "@good.bmp"},
                Kind::Warnings},
        Message{"NameWarnings",
                &kConvert,
                {"--size", "16", "--sprite-name", "a b", "--sprite-name", "a b", "--sprite-name",
                 "c", "@good.bmp"},
                Kind::Warnings},
        Message{"OneUnusedName",
                &kConvert,
                {"--size", "16", "--sprite-name", "a", "--sprite-name", "b", "--sprite-name", "c",
                 "@good.bmp"},
                Kind::Warnings},
        Message{"StrictErrors", &kConvert, {"--strict", "@wide.bmp"}, Kind::Warnings},
        Message{"OneRowOfText", &kConvert, {"--reverse", "@one.s"}, Kind::Refusal},
        Message{"OneValue", &kConvert, {"--reverse", "@value.s"}, Kind::Refusal},
        Message{"ValuesChange", &kConvert, {"--reverse", "@rows.s"}, Kind::Refusal},
        Message{"BlockOfOneRow", &kConvert, {"--reverse", "@blocks.s"}, Kind::Refusal},
        Message{"EmptyText", &kConvert, {"--reverse", "@empty.s"}, Kind::Refusal},
        Message{"MissingText", &kConvert, {"--reverse", "@none.s"}, Kind::Refusal},
        Message{"ShadesCount", &kConvert, {"--shades", "FFFFFF", "@good.bmp"}, Kind::Usage},
        Message{"ShadesColour", &kConvert, {"--shades", "FFFFFF,x", "@good.bmp"}, Kind::Usage},
        Message{"ShadesLightness",
                &kConvert,
                {"--shades", "FFFFFF,C0C0C0,C0C0C0,000000", "@good.bmp"},
                Kind::Usage},
        Message{"ShadesFile", &kConvert, {"--shades", "@none.gpl", "@good.bmp"}, Kind::Usage},
        Message{"ShadesNotGimp", &kConvert, {"--shades", "@one.s.gpl", "@good.bmp"}, Kind::Usage},
        Message{"BadSnap", &kConvert, {"--snap", "65", "@good.bmp"}, Kind::Usage},
        Message{"PreviewScaleAlone", &kConvert, {"--preview-scale", "2", "@good.bmp"}, Kind::Usage},
        Message{"PreviewToOutput", &kConvert, {"--preview", "-", "@good.bmp"}, Kind::Usage},
        Message{"PreviewAndColours",
                &kConvert,
                {"--preview", "@p.png", "--colours", "@good.bmp"},
                Kind::Usage},
        Message{"Snapped", &kConvert, {"--size", "16", "--snap", "1", "@near.bmp"}, Kind::Warnings},
        Message{"InReachOfTwo",
                &kConvert,
                {"--size", "16", "--snap", "64", "@near.bmp"},
                Kind::Warnings}),
    caseName);

#ifdef KY_PATH
// The file names in TwoFiles have no "@", so they are passed as they stand and no such file is
// created; the number of arguments alone has to draw the error.
INSTANTIATE_TEST_SUITE_P(Ky, MessagesTest,
                         ::testing::Values(Message{"Help", &kKy, {"--help"}, Kind::Text},
                                           Message{"Version", &kKy, {"--version"}, Kind::Text},
                                           Message{"UnknownOption", &kKy, {"--bogus"}, Kind::Usage},
                                           Message{
                                               "TwoFiles", &kKy, {"a.bmp", "b.bmp"}, Kind::Usage}),
                         caseName);
#endif

// Inputs that once drew a message that did not say what happened: the one line ky-convert writes
// for each now ("{}" stands for the input's path, "{dir}" for the scratch folder, in the arguments
// as in the line), and forms it must not take.
struct ExactMessage {
  // Becomes the test's name through caseName, so the same limits on letters and uniqueness hold.
  const char* name;
  // Each row has exactly one "@" argument. With two, both files would be written but "{}" would
  // stand for the last.
  std::vector<std::string> args;  // "@S" is the file named S in the scratch folder
  // Written without the final newline, which the test adds. It has to be all of standard error,
  // not just a part of it.
  std::string line;
  // Plain substrings, not patterns. While the exact comparison holds they are looked for in the
  // same text as line, so they mainly guard this table: someone who rewords line to match a
  // changed program is stopped if an unwanted form comes back.
  std::vector<std::string> forbidden;
  bool warning = false;  // the run goes on: exit 0
};

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty, as it would match at each position and the text
// would keep growing.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A 16 × 16 greyscale picture, colour type 0, all white, with the given bytes inserted before the
// end. The argument may be one encoded chunk, several joined end to end as for texts.png, or
// nothing for an ordinary picture.
std::string pngWith(const PngBytes& chunk) {
  PngLayout layout;
  layout.width = 16;
  layout.height = 16;
  layout.colourType = 0;
  // One byte for each of the 16 pixels; the row number is ignored because all rows are alike.
  layout.row = [](std::uint32_t) { return PngBytes(16, 0xFF); };
  const PngBytes png = withChunkBeforeEnd(makePng(layout), chunk);
  return {png.begin(), png.end()};
}

// Where each run's input file comes from.
std::string inputFor(const std::string& name) {
  const auto white = [](int width, int height) {
    return makeBitmap24(width, height, [](int, int) { return kBmpWhite; });
  };
  // Inside this function the name hides the sheet() function above. This one is white all over,
  // without the black column.
  const std::string sheet = white(16, 32);
  if (name == "sheet.bmp") return sheet;
  // Sheets of the wrong size: WIDTHxHEIGHT.bmp.
  int width = 0;
  int height = 0;
  // Reads the size from the name: "40x32.bmp" gives 40 and 32. A name that starts with a letter
  // converts nothing and falls through to the cases below, so a new size needs only a new name in
  // the table.
  if (std::sscanf(name.c_str(), "%dx%d.bmp", &width, &height) == 2) return white(width, height);
  if (name == "sheet.png") return pngWith({});
  // The signature and the screen descriptor, 6 + 7 bytes, declaring 16 × 32. No image data
  // follows, as the run only has to name the format.
  if (name == "sheet.gif") return std::string("GIF89a\x10\x00\x20\x00\x80\x00\x00", 13);
  // The leading space puts the odd bytes where a directive is expected. They include a terminal
  // colour sequence, and the row wants them shown as \xFF\x01\x1B while forbidding the raw bytes.
  if (name == "raw.s") return " \xFF\x01\x1B[31m 1\n";
  if (name == "exif.png") return pngWith(pngChunk("eXIf", {}));
  if (name == "texts.png") {
    PngBytes texts;
    const PngBytes one = pngChunk("tEXt", {'k', 0, 'v'});
    // One more than the limit of 1000 quoted in the expected line. Each chunk is a one-letter
    // keyword, a zero byte and a one-letter text, so the count is what gets refused and not the
    // size.
    for (int i = 0; i < 1001; ++i) texts.insert(texts.end(), one.begin(), one.end());
    return pngWith(texts);
  }
  if (name == "damaged.bmp") {  // 6 × 2 pixels declared 6 × 2147483647
    std::string bytes = makeBitmap24(6, 2, [](int, int) { return kBmpWhite; });
    // Offset 22 is the little-endian height, and these bytes read 0x7FFFFFFF. The file keeps its
    // 94 bytes, the number in the expected line: 54 of headers and two rows of 18 bytes, each
    // padded to 20.
    bytes.replace(22, 4, "\xFF\xFF\xFF\x7F");
    return bytes;
  }
  // Drops the 14-byte file header, so the data starts straight at the information header, without
  // the "BM" mark.
  if (name == "headerless.bmp") return sheet.substr(14);
  // The type field is 2 for a cursor, where an icon has 1; the next field announces one image. The
  // zeros only fill out the file.
  if (name == "cursor.cur") return std::string("\0\0\2\0\1\0", 6) + std::string(32, '\0');
  // The first four header fields, then zeros up to the 128 bytes of a full PCX header.
  if (name == "paint.pcx") return std::string("\x0A\x05\x01\x08", 4) + std::string(124, '\0');
  // An 18-byte TGA header: type 2, uncompressed colour, 16 × 16 at 24 bits. The format has no
  // signature at the start, so from this alone the message may only say "peut-être".
  std::string tga("\0\0\2\0\0\0\0\0\0\0\0\0\x10\0\x10\0\x18\0", 18);
  tga += std::string(16 * 16 * 3, '\xFF');
  // The same header and pixels serve both TGA rows. Only footer.tga gets the 26-byte footer, 8
  // zero bytes and an 18-byte signature, which lets the message name the format outright.
  if (name == "maybe.tga") return tga;
  if (name == "footer.tga")
    return tga + std::string(8, '\0') + std::string("TRUEVISION-XFILE.\0", 18);
  // A name not handled above gives an empty file. A misspelt name in the table therefore shows up
  // as a different message, not as an error here.
  return {};
}

// No SetUp of its own: the test writes only the one input its row names.
class ExactMessagesTest : public ScratchFolder,
                          public ::testing::WithParamInterface<ExactMessage> {};

// Writes the input, fills in the placeholders in the arguments and in the expected line alike,
// then compares the whole of standard error. The checks do not stop at the first failure, so one
// run shows all that differs.
TEST_P(ExactMessagesTest, SaysWhatHappenedAndWhatToDo) {
  const ExactMessage& m = GetParam();
  std::vector<std::string> args = m.args;
  std::string input;
  for (std::string& a : args) {
    if (!a.starts_with("@")) continue;
    // The name after "@" selects the content and also names the file, and the path that write()
    // returns is what "{}" will stand for.
    input = write(a.substr(1), inputFor(a.substr(1)));
    a = input;
  }
  // A second pass, because the input's path is known only once the first has ended, and "{}" may
  // be part of a longer argument: "{}/x.s" asks for an output beneath a regular file.
  for (std::string& a : args) a = replaced(replaced(a, "{dir}", dir_.string()), "{}", input);
  const ChildResult r = runChild(kConvert, args);
  if (m.warning) {
    EXPECT_EQ(r.exitStatus, 0);
  } else {
    // Only non-zero is asked for, since this table mixes command-line mistakes with refusals of a
    // file.
    EXPECT_NE(r.exitStatus, 0);
  }
  const std::string expected = replaced(replaced(m.line, "{dir}", dir_.string()), "{}", input);
  EXPECT_EQ(r.err, expected + "\n");
  for (const std::string& form : m.forbidden)
    EXPECT_EQ(r.err.find(form), std::string::npos) << form;
  // Checks the wording in the table itself, so a line cannot be made to match the program while
  // breaking the typography.
  EXPECT_EQ(fault(expected), "");
  // An unknown directive is the one message excused from giving a next step.
  EXPECT_TRUE(saysWhatToDo(expected) || expected.find("directive inconnue") != std::string::npos)
      << expected;
}

// The sizes in the names are chosen for the grammar. 24 rows leave 8 after one sprite of 16, a
// plural; 17 leave one, hence "sa première ligne"; 32x20 holds a single cut sprite, so "dernier"
// is forbidden. With --grid, 40 is two cells and 8 columns, and 33 is two cells and one row.
// Warnings end with a full stop and exit 0; under --strict the same text loses the stop and
// "Attention".
INSTANTIATE_TEST_SUITE_P(
    KyConvert, ExactMessagesTest,
    ::testing::Values(
        ExactMessage{"BitmapToReverse",
                     {"--reverse", "@sheet.bmp"},
                     "ky-convert: {}:1: c'est une image BMP, pas un texte: enlevez --reverse",
                     {"directive"}},
        ExactMessage{"PngToReverse",
                     {"--reverse", "@sheet.png"},
                     "ky-convert: {}:1: c'est une image PNG, pas un texte: enlevez --reverse",
                     {"directive"}},
        ExactMessage{"GifToReverse",
                     {"--reverse", "@sheet.gif"},
                     "ky-convert: {}:1: c'est une image GIF, pas un texte: enlevez --reverse",
                     {"directive"}},
        ExactMessage{"RawBytesInAText",
                     {"--reverse", "@raw.s"},
                     "ky-convert: {}:1: directive inconnue « \\xFF\\x01\\x1B[31m »",
                     {"\xFF", "\x1B", "\x01"}},
        ExactMessage{"EmptyExifChunk",
                     {"@exif.png"},
                     "ky-convert: {}: image PNG illisible: bloc eXIf vide; enregistrez l'image "
                     "sans ses métadonnées",
                     {"Mio"}},
        ExactMessage{"ManyTextChunks",
                     {"@texts.png"},
                     "ky-convert: {}: image PNG illisible: 1001 blocs de texte ou de palette, plus "
                     "que les 1000 d'une sorte que lit Ky; enregistrez l'image sans ses "
                     "métadonnées",
                     {"Mio"}},
        ExactMessage{
            "DamagedBitmapHeader",
            {"@damaged.bmp"},
            "ky-convert: {}: dimensions impossibles: 6 × 2147483647 pixels ne tiennent pas "
            "dans un fichier de 94 octets; enregistrez l'image de nouveau en PNG ou en BMP",
            {"découpez", "trop grande"}},
        ExactMessage{
            "ShadeTwice",
            {"--shades", "9BBC0F,9BBC0F,306230,0F380F", "@sheet.bmp"},
            "ky-convert: --shades: #9BBC0F est deux fois parmi les couleurs données: il en "
            "faut quatre différentes; remplacez l'une des deux (voir ky-convert --help)",
            {"même clarté"}},
        ExactMessage{"BitmapWithoutFileHeader",
                     {"@headerless.bmp"},
                     "ky-convert: {}: image BMP sans en-tête de fichier non prise en charge: "
                     "enregistrez-la en PNG ou en BMP",
                     {"BMP, PNG ou GIF"}},
        ExactMessage{
            "Cursor",
            {"@cursor.cur"},
            "ky-convert: {}: image CUR non prise en charge: enregistrez-la en PNG ou en BMP",
            {"BMP, PNG ou GIF"}},
        ExactMessage{
            "Pcx",
            {"@paint.pcx"},
            "ky-convert: {}: image PCX non prise en charge: enregistrez-la en PNG ou en BMP",
            {"BMP, PNG ou GIF"}},
        ExactMessage{
            "TgaByItsFooter",
            {"@footer.tga"},
            "ky-convert: {}: image TGA non prise en charge: enregistrez-la en PNG ou en BMP",
            {"peut-être"}},
        ExactMessage{
            "TgaByItsHeader",
            {"@maybe.tga"},
            "ky-convert: {}: ce fichier n'est pas une image BMP, PNG ou GIF, peut-être une "
            "image TGA: enregistrez-la en PNG ou en BMP",
            {}},
        ExactMessage{"SheetTooWide",
                     {"--size", "16", "@32x16.bmp"},
                     "ky-convert: {}: Attention: la largeur de l'image n'est pas 16 pixels: seules "
                     "les 16 premières de ses 32 colonnes sont lues; pour des sprites côte à "
                     "côte, ajoutez --grid.",
                     {},
                     true},
        ExactMessage{"SheetTooWideAt32",
                     {"--size", "32", "@40x32.bmp"},
                     "ky-convert: {}: Attention: la largeur de l'image n'est pas 32 pixels: seules "
                     "les 32 premières de ses 40 colonnes sont lues; pour des sprites côte à "
                     "côte, ajoutez --grid.",
                     {},
                     true},
        ExactMessage{"SheetTooWideStrict",
                     {"--strict", "--size", "16", "@32x16.bmp"},
                     "ky-convert: {}: erreur avec --strict: la largeur de l'image n'est pas 16 "
                     "pixels: seules les 16 premières de ses 32 colonnes sont lues; pour des "
                     "sprites côte à côte, ajoutez --grid",
                     {"Attention"}},
        ExactMessage{"LastSpriteCut",
                     {"--size", "16", "@16x24.bmp"},
                     "ky-convert: {}: Attention: la hauteur de l'image n'est pas un multiple de 16 "
                     "pixels: le dernier sprite n'a que ses 8 premières lignes, le reste est "
                     "transparent; donnez à l'image une hauteur multiple de 16.",
                     {},
                     true},
        ExactMessage{"LastSpriteOneRow",
                     {"--size", "16", "@16x17.bmp"},
                     "ky-convert: {}: Attention: la hauteur de l'image n'est pas un multiple de 16 "
                     "pixels: le dernier sprite n'a que sa première ligne, le reste est "
                     "transparent; donnez à l'image une hauteur multiple de 16.",
                     {"1 premières"},
                     true},
        ExactMessage{"OnlySpriteCut",
                     {"--size", "32", "@32x20.bmp"},
                     "ky-convert: {}: Attention: la hauteur de l'image n'est pas un multiple de 32 "
                     "pixels: le sprite n'a que ses 20 premières lignes, le reste est "
                     "transparent; donnez à l'image une hauteur multiple de 32.",
                     {"dernier"},
                     true},
        ExactMessage{"GridColumnCut",
                     {"--size", "16", "--grid", "@40x32.bmp"},
                     "ky-convert: {}: Attention: la largeur de l'image n'est pas un multiple de 16 "
                     "pixels: la dernière colonne de cellules n'a que 8 pixels de large, le reste "
                     "est transparent; donnez à l'image une largeur multiple de 16.",
                     {},
                     true},
        ExactMessage{"GridRowCut",
                     {"--size", "16", "--grid", "@32x33.bmp"},
                     "ky-convert: {}: Attention: la hauteur de l'image n'est pas un multiple de 16 "
                     "pixels: la dernière rangée de cellules n'a qu'une ligne de haut, le reste "
                     "est transparent; donnez à l'image une hauteur multiple de 16.",
                     {"1 ligne"},
                     true},
        ExactMessage{"RuleInAMissingFolder",
                     {"--size", "16", "@sheet.bmp", "-o", "{dir}/x.s", "-M", "{dir}/none/x.d"},
                     "ky-convert: impossible d'écrire x.d dans {dir}/none (fichier ou dossier "
                     "introuvable); indiquez avec -M un dossier où vous pouvez écrire",
                     {"temporaire", "avec -o"}},
        ExactMessage{"HeaderInAMissingFolder",
                     {"--size", "16", "--lang", "c", "@sheet.bmp", "-o", "{dir}/x.c", "--header",
                      "{dir}/none/x.h"},
                     "ky-convert: impossible d'écrire x.h dans {dir}/none (fichier ou dossier "
                     "introuvable); indiquez avec --header un dossier où vous pouvez écrire",
                     {"temporaire", "avec -o"}},
        ExactMessage{
            "PreviewInAMissingFolder",
            {"--size", "16", "@sheet.bmp", "-o", "{dir}/x.s", "--preview", "{dir}/none/x.png"},
            "ky-convert: impossible d'écrire x.png dans {dir}/none (fichier ou dossier "
            "introuvable); indiquez avec --preview un dossier où vous pouvez écrire",
            {"temporaire", "avec -o"}},
        ExactMessage{"OutputUnderAFile",
                     {"--size", "16", "@sheet.bmp", "-o", "{}/x.s"},
                     "ky-convert: {}/x.s: un élément du chemin n'est pas un dossier; indiquez avec "
                     "-o un fichier dans un dossier où vous pouvez écrire",
                     {}},
        ExactMessage{"PreviewUnderAFile",
                     {"--size", "16", "@sheet.bmp", "-o", "{dir}/x.s", "--preview", "{}/x.png"},
                     "ky-convert: {}/x.png: un élément du chemin n'est pas un dossier; indiquez "
                     "avec --preview un fichier dans un dossier où vous pouvez écrire",
                     {}},
        ExactMessage{"BinaryWithoutOutput",
                     {"--binary", "--size", "16", "--masked", "@sheet.bmp"},
                     "ky-convert: --binary écrit des octets: indiquez -o FICHIER, ou -o - si la "
                     "sortie standard va dans un fichier ou un tube (voir ky-convert --help)",
                     {"pour la sortie standard"}},
        ExactMessage{"PreviewOnTheOutput",
                     {"--size", "16", "@sheet.bmp", "-o", "{dir}/x", "--preview", "{dir}/x"},
                     "ky-convert: --preview et -o nomment le même fichier « {dir}/x »: l'aperçu "
                     "et le texte y prendraient la place l'un de l'autre; indiquez à --preview "
                     "un autre fichier (voir ky-convert --help)",
                     {}},
        ExactMessage{"FlagWithAValue",
                     {"--strict=oui", "@sheet.bmp"},
                     "ky-convert: --strict n'accepte pas de valeur: écrivez --strict seul (voir "
                     "ky-convert --help)",
                     {}},
        ExactMessage{"HeaderOnStandardOutput",
                     {"--lang", "c", "--header", "-", "@sheet.bmp"},
                     "ky-convert: --header écrit dans un fichier, pas sur la sortie standard: "
                     "indiquez --header FICHIER.h (voir ky-convert --help)",
                     {}}),
    caseName);

// The checks themselves catch what they are for.
TEST(MessageFaults, AreSeen) {
  // Spaces on both sides of the colon give the fault; the next line has the mark at the very end,
  // the other way the pattern can close.
  EXPECT_EQ(fault("image trop grande : 3"), "a space before : ; ? or !");
  EXPECT_EQ(fault("voulez-vous dire --size ?"), "a space before : ; ? or !");
  EXPECT_EQ(fault("1 valeur(s)"), "(s)");
  // The "2" between colons is not mistaken for a count; only the "1" before the noun is.
  EXPECT_EQ(fault("ky-convert: f.s:2: 1 lignes de sprite"), "0 or 1 before a plural");
  EXPECT_EQ(fault("3 valeur dans une ligne"), "a plural count before a singular");
  // The quoted marks are taken out before the patterns run, leaving "avec «» ou «»".
  EXPECT_EQ(fault("avec « : » ou « ; »"), "");
  // A well-formed line must pass: its numbers are not followed by a listed noun, and its colon and
  // semicolon touch the word before them.
  EXPECT_EQ(fault("Attention: sprites 1 à 3; fin."), "");
  EXPECT_TRUE(saysWhatToDo("ky-convert: a.bmp: en-tête tronqué; enregistrez-la de nouveau en PNG"));
  // Says what happened but not what to do, so it has to be rejected; otherwise the check on
  // pictures would prove nothing.
  EXPECT_FALSE(saysWhatToDo("ky-convert: a.bmp: données de pixels tronquées"));
}

}  // namespace
}  // namespace ky::test
