#include "picture/files/picture_loader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture/formats/bmp_decoder.h"
#include "picture/model/picture_error.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/picture/loader_refusal.h"
#include "tests/picture/picture_expect.h"

namespace ky {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes encodeWithQt(const test::TestImage& image, const char* format, bool alpha) {
  QImage q(image.width, image.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) q.setPixel(x, y, image.at(x, y));
  }
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(q.save(&buffer, format));
  return Bytes(data.begin(), data.end());
}

using test::refusal;

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A PNG that declares a size and holds next to no image data.
Bytes pngDeclaring(std::uint32_t width, std::uint32_t height) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto be32 = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
  };
  auto chunk = [&](const char* type, const Bytes& body) {
    be32(static_cast<std::uint32_t>(body.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    be32(crc32(out.data() + start, out.size() - start));
  };
  Bytes header;
  for (int s = 24; s >= 0; s -= 8) header.push_back(static_cast<std::uint8_t>(width >> s));
  for (int s = 24; s >= 0; s -= 8) header.push_back(static_cast<std::uint8_t>(height >> s));
  for (int b : {8, 6, 0, 0, 0}) header.push_back(static_cast<std::uint8_t>(b));
  chunk("IHDR", header);
  chunk("IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00});
  chunk("IEND", {});
  return out;
}

class TempDir {
 public:
  TempDir() : path_(std::filesystem::temp_directory_path() / ("ky-loader-" + random())) {
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::filesystem::path write(const std::string& name, const Bytes& bytes) const {
    const auto p = path_ / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  static std::string random() {
    return std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::filesystem::path path_;
};

TEST(PictureLoader, BitmapsGoThroughTheStrictDecoder) {
  const auto image = test::sampleImage(13, 6, test::shadesAndOthers());
  const Bytes file = test::makeBmp(image, {});
  EXPECT_EQ(loadPicture(file), decodeBmp(file));
  // Qt would read this one (and return whatever memory held); ours refuses it.
  Bytes cut = file;
  cut.resize(cut.size() - 40);
  EXPECT_EQ(refusal(cut), "données de pixels tronquées");
}

TEST(PictureLoader, OtherFormatsKeepTheirColoursAndAlpha) {
  std::vector<std::uint32_t> colours = test::shadesAndOthers();
  colours.push_back(0x80C0C0C0);
  colours.push_back(0x00FFFFFF);
  const auto image = test::sampleImage(13, 6, colours);
  const Bytes png = encodeWithQt(image, "PNG", true);
  const Picture picture = loadPicture(png);
  EXPECT_TRUE(test::samePixels(picture, image));
  EXPECT_EQ(loadPicture(png), picture);
}

TEST(PictureLoader, FormatsWithoutAlphaAreOpaque) {
  const auto image = test::sampleImage(13, 6, test::shadesAndOthers());
  for (const char* format : {"PNG", "PPM"}) {
    EXPECT_TRUE(test::samePixels(loadPicture(encodeWithQt(image, format, false)), image)) << format;
  }
}

TEST(PictureLoader, RefusesWithAReason) {
  const auto image = test::sampleImage(13, 6, test::shadesAndOthers());
  Bytes cutPng = encodeWithQt(image, "PNG", false);
  cutPng.resize(cutPng.size() / 2);
  EXPECT_EQ(refusal({}), "ce fichier n'est pas une image");
  EXPECT_EQ(refusal({'h', 'e', 'l', 'l', 'o', '\n'}), "ce fichier n'est pas une image");
  EXPECT_EQ(refusal(pngDeclaring(100000, 100000)),
            "image trop grande : 100000 × 100000 pixels (au plus 134217728)");
  EXPECT_EQ(refusal(pngDeclaring(5000, 5000)).rfind("image PNG illisible", 0), 0u);
  EXPECT_EQ(refusal(cutPng).rfind("image PNG illisible", 0), 0u);
}

TEST(PictureLoader, FilesAreRecognisedByContentNotName) {
  const TempDir dir;
  const auto image = test::sampleImage(13, 6, test::shadesAndOthers());
  const Bytes bmp = test::makeBmp(image, {});
  EXPECT_EQ(loadPictureFile(dir.write("sheet.png", bmp)), decodeBmp(bmp));
  EXPECT_TRUE(test::samePixels(
      loadPictureFile(dir.write("sheet.bmp", encodeWithQt(image, "PNG", false))), image));
}

TEST(PictureLoader, FileErrorsArePictureErrors) {
  const TempDir dir;
  auto reason = [](const std::filesystem::path& p) -> std::string {
    try {
      loadPictureFile(p);
    } catch (const PictureError& e) {
      return e.what();
    }
    return "(read)";
  };
  EXPECT_EQ(reason(dir.path() / "missing.bmp"), "fichier ou dossier introuvable");
  EXPECT_EQ(reason(dir.path()), "c'est un dossier");
  EXPECT_EQ(reason(dir.write("empty.bmp", {})), "ce fichier n'est pas une image");
}

}  // namespace
}  // namespace ky
