/*
 * Checks the GIF decoder on files built in memory, from small frames given as lists of palette
 * indices to damaged byte sequences. Accepted files are compared with a picture made from the
 * colours that expected() works out. For rejected ones, refusal() turns the decode into text and
 * unreadable() builds the wording to compare it with. Output is captured while damaged files are
 * decoded, and the memory test runs in forked children so that its limit does not touch the test
 * process.
 */
#include "picture/formats/gif_decoder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "picture/model/picture_error.h"
#include "picture/model/refusal_messages.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/picture/gif_fixture.h"
#include "tests/picture/picture_expect.h"

namespace ky {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::GifFile;
using test::GifFrame;

constexpr std::uint32_t kNone = 0;  // outside the frame, or its transparent index
// Plain RGB without alpha, in the order white, light gray, dark gray, black; opaque() adds the
// alpha where colours are compared.
const std::vector<std::uint32_t> kShadeTable = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x000000};

// Catches PictureError alone, so an exception of another type still fails the calling test. A file
// that decodes gives a text that matches none of the expected reasons.
std::string refusal(const Bytes& bytes) {
  try {
    decodeGif(bytes);
  } catch (const PictureError& e) {
    return e.what();
  }
  return "(read)";
}

// Refusals about size or a zero dimension have their own wording and do not go through here.
std::string unreadable(const std::string& reason) {
  return "image GIF illisible: " + reason + "; enregistrez l'image de nouveau en PNG ou en BMP";
}

// Frame pixels i % colours, so that every colour shows.
GifFrame frame(int width, int height, int colours = 4) {
  GifFrame f;
  f.width = width;
  f.height = height;
  for (int i = 0; i < width * height; ++i)
    f.indices.push_back(static_cast<std::uint8_t>(i % colours));
  return f;
}

GifFile oneFrame(int width, int height) {
  return {width, height, kShadeTable, {frame(width, height)}};
}

std::uint32_t opaque(std::uint32_t rgb) {
  return 0xFF000000u | rgb;
}

// What a frame gives on a screen: its table's colours where it lies, kNone around it.
std::vector<std::uint32_t> expected(int width, int height, const GifFrame& f,
                                    const std::vector<std::uint32_t>& table) {
  // The width and height passed in must hold the whole frame, since pixels are written without a
  // bounds check. For the 3 × 3 frame at (1, 1) on a 2 × 2 screen the caller passes 4 × 4.
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width * height), kNone);
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      const int index = f.indices[static_cast<std::size_t>(y * f.width + x)];
      argb[static_cast<std::size_t>((f.top + y) * width + f.left + x)] =
          index == f.transparent ? kNone : opaque(table[static_cast<std::size_t>(index)]);
    }
  }
  return argb;
}

// ---------------------------------------------------------------------------------------------
// Read exactly as the file gives the first frame: the picture is the same one a decoder filling
// these colours top row first makes, palette order included.

struct Layout {
  const char* name;
  GifFile gif;
  // Size the decoded picture must have. It differs from the screen in the file when the frame
  // reaches beyond it or the screen is 0 × 0.
  int width;
  int height;
};

std::vector<Layout> layouts() {
  // Stands wherever a table must not be used: as the global table under a local one, and as the
  // table of the second animated frame. A wrong choice shows up as red.
  const std::vector<std::uint32_t> reds = {0xFF0000, 0x800000, 0x400000, 0x200000};
  GifFrame local = frame(5, 3);
  local.localPalette = kShadeTable;
  GifFrame inside = frame(3, 2);
  inside.left = 2;
  inside.top = 1;
  GifFrame transparent = frame(5, 3);
  transparent.transparent = 1;
  GifFrame past = frame(3, 3);
  past.left = 1;
  past.top = 1;
  GifFrame second = frame(5, 3, 2);
  second.localPalette = reds;
  GifFrame wide = frame(20, 2);
  wide.left = 20;  // only its first 12 columns are kept
  return {
      {"global_table", oneFrame(5, 3), 5, 3},
      {"local_table_over_global", {5, 3, reds, {local}}, 5, 3},
      {"frame_inside_screen", {6, 4, kShadeTable, {inside}}, 6, 4},
      {"transparent_index", {5, 3, kShadeTable, {transparent}}, 5, 3},
      {"frame_past_screen_grows_it", {2, 2, kShadeTable, {past}}, 4, 4},
      {"screen_of_zero_takes_the_frame", {0, 0, kShadeTable, {frame(3, 2)}}, 3, 2},
      {"animated_gives_its_first_frame", {5, 3, kShadeTable, {frame(5, 3), second}}, 5, 3},
      {"later_frame_without_pixels", {5, 3, kShadeTable, {frame(5, 3), frame(0, 0)}}, 5, 3},
      {"frame_across_kept_columns", {40, 2, kShadeTable, {wide}}, 40, 2},
  };
}

TEST(GifDecoder, FirstFrameIsReadOnItsScreen) {
  for (const Layout& c : layouts()) {
    const GifFrame& f = c.gif.frames.front();
    // A frame's own table replaces the global one entirely; the two are not merged.
    const auto& table = f.localPalette.empty() ? c.gif.globalPalette : f.localPalette;
    const Picture want =
        test::fromColours(c.width, c.height, expected(c.width, c.height, f, table));
    const Picture got = decodeGif(test::encodeGif(c.gif));
    EXPECT_EQ(got.width(), c.width) << c.name;
    EXPECT_TRUE(got == want) << c.name;
  }
}

// Interlaced rows come in four passes; each lands on its own row, for every height the passes
// cover differently.
TEST(GifDecoder, InterlacedFramesGiveTheSamePicture) {
  // Height 1 has only the first pass. Height 5 is the first to need the second pass, which starts
  // at row 4, and height 17 gives the first pass a third row after 0 and 8.
  for (int height = 1; height <= 17; ++height) {
    GifFile plain = oneFrame(3, height);
    for (std::size_t i = 0; i < plain.frames[0].indices.size(); ++i)
      plain.frames[0].indices[i] = static_cast<std::uint8_t>((i / 3 * 7 + i) % 4);
    GifFile interlaced = plain;
    interlaced.frames[0].interlaced = true;
    // If the fixture ignored the interlaced flag, both files would be the same and the comparison
    // below would prove nothing.
    EXPECT_NE(test::encodeGif(plain), test::encodeGif(interlaced));
    EXPECT_TRUE(decodeGif(test::encodeGif(interlaced)) == decodeGif(test::encodeGif(plain)))
        << "height " << height;
  }
}

// A table of 256 colours, none a shade: the palette overflows and the folded pixels keep their
// own colour.
TEST(GifDecoder, ColoursPastThePaletteKeepTheirOwnColour) {
  GifFile gif{32, 8, {}, {frame(32, 8, 256)}};
  // The low byte grows by 3 each time and, 3 being odd, takes 256 different values modulo 256, so
  // no two colours are equal.
  for (std::uint32_t i = 0; i < 256; ++i) gif.globalPalette.push_back(0x010203u * (i + 1) + 0x11);
  const Picture got = decodeGif(test::encodeGif(gif));
  // Confirms that the palette did overflow; without that the comparison below would not test what
  // it is meant to.
  ASSERT_TRUE(got.hasExactColours());
  EXPECT_TRUE(got == test::fromColours(32, 8, expected(32, 8, gif.frames[0], gif.globalPalette)));
}

// Only the first 32 columns are kept by default; they are those a full decode gives, and the
// width stays the file's.
TEST(GifDecoder, KeptColumnsAgreeWithTheWholeRow) {
  const Bytes file = test::encodeGif(oneFrame(45, 7));
  DecodeOptions all;
  // Asks for whole rows, the reference for the default decode below.
  all.columns = INT_MAX;
  const Picture whole = decodeGif(file, all);
  const Picture kept = decodeGif(file);
  ASSERT_EQ(whole.keptWidth(), 45);
  ASSERT_EQ(kept.keptWidth(), Picture::kKeptColumns);
  EXPECT_EQ(kept.width(), 45);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < Picture::kKeptColumns; ++x)
      EXPECT_EQ(kept.point(x, y), whole.point(x, y)) << x << ", " << y;
}

TEST(GifDecoder, SignatureIsRecognised) {
  const auto bytes = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  EXPECT_TRUE(looksLikeGif(bytes("GIF87a")));
  EXPECT_TRUE(looksLikeGif(bytes("GIF89a\x01")));
  for (const char* other : {"", "GIF8", "GIF88a", "GIF89b", "gif89a", "BM"})
    EXPECT_FALSE(looksLikeGif(bytes(other))) << other;
}

// ---------------------------------------------------------------------------------------------
// Refusals.

Bytes withByte(Bytes b, std::size_t at, std::uint8_t value) {
  b[at] = value;
  return b;
}

struct Refusal {
  const char* name;
  Bytes file;
  std::string reason;
};

std::vector<Refusal> refusals() {
  // Two colours, code size 2: values 2 and 3 have codes but no colour.
  GifFrame pastTable = frame(5, 3);
  // The frame counts 0, 1, 2, 3 over and over, so the first index without a colour is 2, the one
  // the reason names.
  pastTable.localPalette = {0xFFFFFF, 0x000000};
  // Past the kept columns: still refused.
  GifFrame pastTableFar = frame(40, 1, 2);
  pastTableFar.localPalette = {0xFFFFFF, 0x000000};
  pastTableFar.indices[35] = 3;
  // Eight bits of code for a table of four.
  GifFrame wideCodes = frame(4, 1);
  wideCodes.codeSize = 8;
  wideCodes.indices[2] = 200;
  GifFrame laterPastTable = frame(5, 3);
  laterPastTable.localPalette = {0xFFFFFF, 0x000000};
  GifFrame shortLater = frame(5, 3);
  // Nine of 15 pixels, in a second frame: later frames are checked too, though the picture comes
  // from the first.
  shortLater.indices.resize(9);
  GifFrame shortFirst = frame(13, 6);
  shortFirst.indices.resize(50);
  GifFrame zero = frame(0, 3);
  const Bytes whole = test::encodeGif(oneFrame(13, 6));
  // Signature, screen descriptor, four colours of 3 bytes and image descriptor come first, which
  // puts the code size at byte 35.
  const std::size_t codeSizeAt = 6 + 7 + 12 + 10;
  return {
      {"no_colour_table", test::encodeGif({5, 3, {}, {frame(5, 3)}}),
       unreadable("aucune table de couleurs")},
      {"index_past_the_table", test::encodeGif({5, 3, kShadeTable, {pastTable}}),
       unreadable("index de palette 2 hors de la palette (2 couleurs)")},
      {"index_past_the_table_past_kept_columns",
       test::encodeGif({40, 1, kShadeTable, {pastTableFar}}),
       unreadable("index de palette 3 hors de la palette (2 couleurs)")},
      {"code_size_past_the_table", test::encodeGif({4, 1, kShadeTable, {wideCodes}}),
       unreadable("index de palette 200 hors de la palette (4 couleurs)")},
      {"later_frame_index_past_its_table",
       test::encodeGif({5, 3, kShadeTable, {frame(5, 3), laterPastTable}}),
       unreadable("index de palette 2 hors de la palette (2 couleurs)")},
      {"pixels_missing", test::encodeGif({13, 6, kShadeTable, {shortFirst}}),
       unreadable("données de pixels incomplètes (50 pixels sur 78)")},
      {"later_frame_pixels_missing",
       test::encodeGif({5, 3, kShadeTable, {frame(5, 3), shortLater}}),
       unreadable("données de pixels incomplètes (9 pixels sur 15)")},
      {"blocks_end_before_the_end_code",
       {'G', 'I', 'F',  '8', '9', 'a', 0, 0x40, 0,    0x20, 0x80, 0, 0, 0, 0, 0, 0,
        0,   0,   0x2C, 0,   0,   0,   0, 0,    0x40, 0,    0x20, 0, 2, 1, 4, 0, 0x3B},
       unreadable("données de pixels incomplètes (1 pixel sur 134217728)")},
      {"code_not_yet_in_the_table", withByte(whole, whole.size() - 4, 0xFF),
       unreadable("données compressées invalides")},
      {"code_size_0", withByte(whole, codeSizeAt, 0), unreadable("taille de code 0")},
      {"code_size_9", withByte(whole, codeSizeAt, 9), unreadable("taille de code 9")},
      {"no_image",
       {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B},
       unreadable("aucune image dans le fichier")},
      {"unknown_block", withByte(whole, whole.size() - 1, 0x42), unreadable("bloc inconnu")},
      {"frame_without_rows", test::encodeGif({5, 3, kShadeTable, {zero}}),
       "largeur ou hauteur nulle; enregistrez l'image de nouveau en PNG ou en BMP"},
      {"screen_too_large", test::encodeGif({65535, 65535, kShadeTable, {frame(1, 1)}}),
       imageTooLarge(65535, 65535)},
      {"frame_too_large",
       [] {
         // One index for a frame declared as 20000 × 20000. The reason expected is the size and
         // not the lacking pixels, so the limit has to be checked first, and against the frame, as
         // the screen is only 1 × 1.
         GifFrame big = frame(1, 1);
         big.width = 20000;
         big.height = 20000;
         return test::encodeGif({1, 1, kShadeTable, {big}});
       }(),
       imageTooLarge(20000, 20000)},
  };
}

// What the process writes to its standard output and error while fn runs.
std::string printedDuring(const std::function<void()>& fn) {
  // Text already waiting in the buffers goes to the real output first; otherwise it would end up
  // in the capture and count as written by fn.
  std::fflush(stdout);
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  // Kept to restore the output afterwards. Redirecting descriptors and not streams also catches
  // writes that do not use stdio.
  const int out = ::dup(1);
  const int err = ::dup(2);
  ::dup2(::fileno(capture), 1);
  ::dup2(::fileno(capture), 2);
  fn();
  // What fn left in the buffers must reach the capture before the descriptors are switched back.
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(out, 1);
  ::dup2(err, 2);
  ::close(out);
  ::close(err);
  std::string text;
  std::rewind(capture);
  for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture))
    text.push_back(static_cast<char>(c));
  std::fclose(capture);
  return text;
}

// giflib's own reports never reach the terminal.
TEST(GifDecoder, DamageIsRefusedWithItsReason) {
  // A failed expectation in here prints into the capture as well, so its message appears in the
  // text compared with the empty string.
  EXPECT_EQ(printedDuring([] {
              for (const Refusal& c : refusals()) EXPECT_EQ(refusal(c.file), c.reason) << c.name;
            }),
            "");
}

// Every cut of the file, up to its last byte, is refused with a reason.
TEST(GifDecoder, EveryCutIsRefused) {
  GifFrame interlaced = frame(7, 9);
  interlaced.interlaced = true;
  interlaced.transparent = 2;
  GifFrame offset = frame(3, 2, 2);
  offset.left = 1;
  offset.top = 2;
  offset.localPalette = {0xFF0000, 0x00FF00};
  const std::vector<std::pair<const char*, GifFile>> files = {
      {"plain", oneFrame(13, 6)},
      {"interlaced_transparent", {7, 9, kShadeTable, {interlaced}}},
      {"animated", {5, 4, kShadeTable, {frame(5, 4), offset}}},
  };
  const std::string printed = printedDuring([&] {
    for (const auto& [name, gif] : files) {
      const Bytes file = test::encodeGif(gif);
      // The uncut file has to decode, or the refusals below would say nothing about the cuts.
      EXPECT_EQ(refusal(file), "(read)") << name;
      // Goes from the empty file to one byte short of the whole, where the pixels are complete and
      // the end of the file is still required.
      for (std::size_t n = 0; n < file.size(); ++n) {
        const std::string got = refusal(Bytes(file.begin(), file.begin() + static_cast<long>(n)));
        EXPECT_TRUE(got.starts_with("image GIF illisible: ") &&
                    got.ends_with("; enregistrez l'image de nouveau en PNG ou en BMP"))
            << name << " cut to " << n << ": " << got;
      }
    }
  });
  EXPECT_EQ(printed, "");
}

// ---------------------------------------------------------------------------------------------
// Memory: the picture decoded, and a tiny file declaring it refused, in a child whose
// address space is capped.

struct ChildRun {
  // The child's exit status, or -1 when it did not exit by itself, for example when a signal ended
  // it.
  int status;
  long peakKiB;
};

// body's result is the child's exit status; 99 when it threw.
ChildRun inChild(std::size_t limitMiB, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Set after the fork, so the cap holds for the child alone. The shift turns MiB into bytes.
    // When new cannot get memory under the cap it throws std::bad_alloc, which ends as status 99.
    const rlimit limit{limitMiB << 20, limitMiB << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    int status = 99;
    try {
      status = body();
    } catch (...) {
    }
    ::_exit(status);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

TEST(GifDecoder, LargestPictureIsDecodedInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than any budget";
#endif
  // The picture has 16384 × 8192 = 134217728 pixels. At four bytes each they would take 512 MiB,
  // twice the cap, so the decoder cannot hold them all as ARGB.
  const ChildRun large = inChild(256, [] {
    const Bytes file = test::compressedGif(16384, 8192, kShadeTable, [](int x, int y) {
      return static_cast<std::uint8_t>((x / 16 + y / 16) % 4);
    });
    const Picture p = decodeGif(file);
    // The pixel is in the last row, so decoding must have reached it: 17 / 16 + 8191 / 16 is 1 +
    // 511 = 512, and 512 % 4 picks entry 0, white.
    const bool right = p.width() == 16384 && p.height() == 8192 &&
                       p.point(17, 8191) == test::engineValue(opaque(kShadeTable[(1 + 511) % 4]));
    return right ? 0 : 1;
  });
  EXPECT_EQ(large.status, 0);
  // Goes into the test report only; no bound is checked on it.
  RecordProperty("large_peak_kib", std::to_string(large.peakKiB));

  // Two pixels for the same declared size. Even one byte a pixel would need 128 MiB, twice this
  // cap, so the refusal has to come without room being made for the whole frame.
  const ChildRun tiny = inChild(64, [] {
    return refusal(test::makeGif({16384, 8192, 16384, 8192, {0}, {0, 0}})) ==
                   unreadable("données de pixels incomplètes (2 pixels sur 134217728)")
               ? 0
               : 1;
  });
  EXPECT_EQ(tiny.status, 0);
  RecordProperty("tiny_peak_kib", std::to_string(tiny.peakKiB));
}

}  // namespace
}  // namespace ky
