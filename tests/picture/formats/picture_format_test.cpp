// The one format choice: what Ky reads, and the one line it gives for what it does not.
#include "picture/formats/picture_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/formats/bmp_decoder.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/picture/loader_refusal.h"

namespace ky {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::refusal;

// A view made from a plain literal stops at its first zero byte. To carry zeros through, pass a
// std::string with an explicit length, as the AVIF case does with 12.
Bytes text(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

std::string lossy(const char* name) {
  return "image " + std::string(name) +
         " refusée: un format avec perte ne garde pas quatre couleurs exactes; "
         "enregistrez-la en PNG ou en BMP";
}

// For formats that are recognised but not read, with no word about loss; lossless WebP belongs
// here and not under lossy().
std::string unsupported(const char* name) {
  return "image " + std::string(name) + " non prise en charge: enregistrez-la en PNG ou en BMP";
}

// A RIFF WebP holding one image chunk of the given kind ("VP8 " lossy, "VP8L" lossless), after
// an extended-format chunk as encoders write them.
Bytes webp(std::string_view kind) {
  Bytes b = text("RIFF");
  // The RIFF size, lowest byte first, counts what follows it: 4 for "WEBP", 8 + 10 for the VP8X
  // chunk and 8 for the image chunk make 30. It holds only if `kind` has exactly four characters.
  for (int i = 0; i < 4; ++i) b.push_back(i == 0 ? 30 : 0);
  // The lengths given to std::string keep the zero bytes. The image chunk is declared empty, so
  // its name alone tells lossy from lossless.
  const std::string rest = std::string("WEBPVP8X") + std::string("\x0A\0\0\0", 4) +
                           std::string(10, '\0') + std::string(kind) + std::string(4, '\0');
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

TEST(PictureFormat, RefusedContentSaysWhatItIsAndWhatToDo) {
  // Most entries are only the opening bytes of a file: the PPM declares 16384 × 8192 and has no
  // pixels, yet must be refused for its format, not for being cut. The AVIF literal is split
  // because a hex escape takes every hex digit after it, and the f of "ftyp" would join \x1C.
  const struct {
    const char* what;
    Bytes bytes;
    std::string reason;
  } cases[] = {
      {"empty",
       {},
       "fichier vide: il ne contient aucune image; indiquez une image BMP, PNG ou GIF"},
      {"text", text("hello\n"),
       "ce fichier n'est pas une image BMP, PNG ou GIF: enregistrez l'image dans l'un de ces "
       "formats"},
      {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}, lossy("JPEG")},
      {"lossy WebP", webp("VP8 "), lossy("WebP")},
      {"lossless WebP", webp("VP8L"), unsupported("WebP")},
      {"TIFF, Intel order", {'I', 'I', '*', 0, 8, 0, 0, 0}, unsupported("TIFF")},
      {"TIFF, Motorola order", {'M', 'M', 0, '*', 0, 0, 0, 8}, unsupported("TIFF")},
      {"JPEG 2000", text(std::string("\0\0\0\x0CjP  \r\n\x87\n", 12)), unsupported("JPEG 2000")},
      {"AVIF",
       text(std::string("\0\0\0\x1C"
                        "ftypavif",
                        12)),
       unsupported("AVIF")},
      {"HEIF",
       text(std::string("\0\0\0\x18"
                        "ftypheic",
                        12)),
       unsupported("HEIF")},
      {"Photoshop", text("8BPS\0\1"), unsupported("PSD")},
      {"QOI", text("qoif\0\0\0\x10"), unsupported("QOI")},
      {"PPM", text("P6\n16384 8192\n255\n"), unsupported("PPM")},
      {"PBM", text("P1\n2 2\n0 1 1 0\n"), unsupported("PBM")},
      {"PGM", text("P5 2 2 255 "), unsupported("PGM")},
      {"XPM", text("/* XPM */\nstatic char* a[] = {"), unsupported("XPM")},
      {"XBM", text("#define a_width 16\n"), unsupported("XBM")},
      {"SVG", text("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), unsupported("SVG")},
      // A P with a digit but no separator is no Netpbm header.
      {"P7x", text("P7x"),
       "ce fichier n'est pas une image BMP, PNG ou GIF: enregistrez l'image dans l'un de ces "
       "formats"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.bytes), c.reason) << c.what;
}

TEST(PictureFormat, TheContentDecidesTheDecoder) {
  const Bytes bmp = test::makeBmp(test::sampleImage(5, 3, test::shadesAndOthers()), {});
  EXPECT_EQ(findFormat(bmp).format, PictureFormat::Bmp);
  // Going through the format choice must give the same picture as calling the bitmap decoder
  // directly.
  EXPECT_EQ(decodePicture(bmp), decodeBmp(bmp));
  // The signature alone settles the format; findFormat does not need a complete file behind it.
  EXPECT_EQ(findFormat(text("\x89PNG\r\n\x1A\n")).format, PictureFormat::Png);
  EXPECT_EQ(findFormat(text("GIF89a")).format, PictureFormat::Gif);
  EXPECT_EQ(findFormat(text("GIF87a")).format, PictureFormat::Gif);
  // A bitmap's refusal is the strict decoder's own.
  Bytes cut = bmp;
  // Only the end is removed, so the file is still recognised as a bitmap and the refusal comes
  // from the missing pixel data.
  cut.resize(cut.size() - 8);
  EXPECT_EQ(refusal(cut),
            "données de pixels tronquées; enregistrez l'image de nouveau en PNG ou en BMP");
}

}  // namespace
}  // namespace ky
