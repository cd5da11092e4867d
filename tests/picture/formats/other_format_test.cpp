// Pictures that are not bitmaps: lossy formats refused, cut or damaged files refused before Qt
// reads them, and none of Qt's log lines let through.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <string>
#include <vector>

#include "picture/files/picture_loader.h"
#include "picture/model/picture_error.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/picture/gif_fixture.h"
#include "tests/picture/loader_refusal.h"
#include "tests/picture/picture_expect.h"

namespace ky {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the picture through Qt's own writer into memory. Format_RGB32 carries no alpha, so only
// opaque colours survive the trip. A failed save is reported with the format's name but does not
// stop the caller, which then works on whatever bytes were written.
Bytes encoded(const test::TestImage& image, const char* format) {
  QImage q(image.width, image.height, QImage::Format_RGB32);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) q.setPixel(x, y, image.at(x, y));
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(q.save(&buffer, format)) << format;
  return Bytes(data.begin(), data.end());
}

// 13 × 6 makes 78 pixels, the total that the cut GIF's message quotes. The image is built once and
// handed out by reference, so callers may hold on to it.
const test::TestImage& shades() {
  static const test::TestImage image = test::sampleImage(
      13, 6, {test::kArgbWhite, test::kArgbLightGray, test::kArgbDarkGray, test::kArgbBlack});
  return image;
}

// Declares the full 13 × 6 size whatever `pixels` is, and stores only that many indices: gif(50)
// promises 78 pixels and holds 50.
Bytes gif(int pixels) {
  const test::TestImage& image = shades();
  test::GifLayout layout{image.width,
                         image.height,
                         image.width,
                         image.height,
                         {0xFFFFFF, 0xC0C0C0, 0x808080, 0x000000},
                         {}};
  for (const std::uint32_t c : image.argb) {
    // The numbers are positions in the palette above, so the two must change together. The last
    // branch takes any colour that is not one of the first three, which means black only while
    // shades() is built from these four.
    layout.indices.push_back(c == test::kArgbWhite       ? 0
                             : c == test::kArgbLightGray ? 1
                             : c == test::kArgbDarkGray  ? 2
                                                         : 3);
  }
  layout.indices.resize(static_cast<std::size_t>(pixels));
  return test::makeGif(layout);
}
Bytes wholeGif() {
  return gif(shades().width * shades().height);
}

using test::refusal;

// Works on its own copy, so one good file can serve several cases. The XOR changes the byte
// whatever its value; `at` must lie inside the file.
Bytes flipped(Bytes bytes, std::size_t at) {
  bytes[at] ^= 0x40;
  return bytes;
}

// Qt log lines seen while the loader runs; the loader must silence them and put this back.
std::vector<std::string>* seen = nullptr;
// Qt takes a plain function as its handler, with no object attached, so the lines reach the
// running test through the global pointer.
void keep(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (seen != nullptr) seen->push_back(text.toStdString());
}

// Each test runs between installing `keep` and checking it, so every test here also proves that
// the loader logged nothing, whatever else it checks.
class OtherFormatTest : public ::testing::Test {
 protected:
  // As in the programs: some of Qt's readers are found by content only under an application.
  static void SetUpTestSuite() {
    // QCoreApplication holds on to argc and argv for as long as it lives, so they are static like
    // the application itself.
    static int argc = 1;
    static char name[] = "other_format_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) static QCoreApplication application(argc, argv);
  }
  void SetUp() override {
    seen = &lines_;
    previous_ = qInstallMessageHandler(keep);
  }
  void TearDown() override {
    // Installing a handler returns the one it replaces, so this single call restores the earlier
    // handler and shows whether `keep` was still in place.
    EXPECT_EQ(qInstallMessageHandler(previous_), keep) << "the loader left its handler";
    // lines_ goes away with this test's object, so the global must not keep pointing at it.
    seen = nullptr;
    // The message is only evaluated when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(lines_.empty()) << lines_.front();
  }

 private:
  std::vector<std::string> lines_;
  QtMessageHandler previous_ = nullptr;
};

TEST_F(OtherFormatTest, WholeFilesOfEachFormatAreRead) {
  EXPECT_TRUE(test::samePixels(loadPicture(wholeGif()), shades()));
  // PGM stores gray levels alone; it can be compared pixel for pixel because the four shades are
  // all grays.
  for (const char* format : {"PNG", "PPM", "PGM", "XPM"}) {
    EXPECT_TRUE(test::samePixels(loadPicture(encoded(shades(), format)), shades())) << format;
  }
}

// Every cut of the file is refused, never read as a picture with other pixels.
TEST_F(OtherFormatTest, EveryCutIsRefused) {
  // PBM and XBM hold one bit a pixel, so their picture has nothing but white and black.
  const test::TestImage mono = test::sampleImage(13, 6, {test::kArgbWhite, test::kArgbBlack});
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"GIF", wholeGif()},
      {"PNG", encoded(shades(), "PNG")},
      {"PPM", encoded(shades(), "PPM")},
      {"PGM", encoded(shades(), "PGM")},
      {"PBM", encoded(mono, "PBM")},
      {"XBM", encoded(mono, "XBM")},
  };
  for (const auto& [format, file] : files) {
    // XBM's last bytes close the C text once all values are in; Qt needs no more.
    const std::size_t keepsPixels = format == "XBM" ? 3 : 0;
    // A file of 100 bytes is tried at 0 to 99 bytes, or 0 to 96 for XBM. Adding to n instead of
    // subtracting from size() keeps the unsigned arithmetic from wrapping on a very short file.
    for (std::size_t n = 0; n + keepsPixels < file.size(); ++n) {
      const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_NE(refusal(cut), "(read)") << format << " cut to " << n << " bytes";
    }
  }
}

TEST_F(OtherFormatTest, DamageIsRefusedWithItsReason) {
  const Bytes png = encoded(shades(), "PNG");
  const std::string text(png.begin(), png.end());
  // Skips the four letters of the type and the two bytes of the zlib header, landing in the
  // compressed data. Length and type stay intact, so the checksum is what fails.
  const std::size_t idatData = text.find("IDAT") + 6;
  const Bytes wrongCode = [] {
    Bytes g = wholeGif();
    g[g.size() - 4] = 0xFF;  // codes 7: not yet in the table
    return g;
  }();
  // Byte 17 is in the IHDR width: the flip turns 13 into 4194317, yet the reason expected is the
  // checksum, not the size. The 14-byte GIF is a header followed at once by the trailer.
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {flipped(png, idatData), "image PNG illisible : somme de contrôle fausse (bloc IDAT)"},
      {flipped(png, 17), "image PNG illisible : somme de contrôle fausse (bloc IHDR)"},
      {gif(50), "image GIF illisible : données de pixels incomplètes (50 pixels sur 78)"},
      {test::makeGif({16384, 8192, 16384, 8192, {0}, {0, 0}}),
       "image GIF illisible : données de pixels incomplètes (2 pixels sur 134217728)"},
      {{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B},
       "image GIF illisible : aucune image dans le fichier"},
      {wrongCode, "image GIF illisible : données compressées invalides"},
  };
  for (const auto& [file, reason] : cases) EXPECT_EQ(refusal(file), reason);
}

TEST_F(OtherFormatTest, LossyFormatsAreRefusedSayingWhy) {
  const auto lossy = [](const char* name) {
    return "image " + std::string(name) +
           " refusée : un format avec perte ne garde pas quatre couleurs exactes, "
           "enregistrez-la en PNG ou en BMP";
  };
  const Bytes webp = {'R', 'I', 'F', 'F', 30,  0,   0,   0,   'W', 'E', 'B', 'P', 'V',
                      'P', '8', 'X', 10,  0,   0,   0,   0,   0,   0,   0,   0,   0,
                      0,   0,   0,   0,   'V', 'P', '8', ' ', 0,   0,   0,   0};
  Bytes lossless = webp;
  // Byte 33 is the fourth letter of the image chunk's name, after 12 bytes of RIFF header and 18
  // of VP8X chunk, so "VP8 " becomes "VP8L".
  lossless[33] = 'L';
  EXPECT_EQ(refusal(encoded(shades(), "JPEG")), lossy("JPEG"));
  EXPECT_EQ(refusal(webp), lossy("WebP"));
  EXPECT_NE(refusal(lossless), lossy("WebP"));
}

// Declared sizes the data could not fill: refused before Qt allocates for them.
TEST_F(OtherFormatTest, DataShortOfTheDeclaredSizeIsRefused) {
  const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  // Three bytes stand where 16384 × 8192 × 3 = 402653184 are declared. The XBM below gives one
  // byte of the 16777216 it needs.
  EXPECT_EQ(refusal(text("P6\n16384 8192\n255\n\x01\x02\x03")),
            "image PPM illisible : fichier tronqué");
  EXPECT_EQ(refusal(text("P1\n16384 8192\n0 1")), "image PBM illisible : fichier tronqué");
  EXPECT_EQ(
      refusal(text("#define a_width 16384\n#define a_height 8192\nstatic char a_bits[] = {0x00};")),
      "image XBM illisible : fichier tronqué");
}

}  // namespace
}  // namespace ky
