#include "picture/files/picture_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture/formats/bmp_decoder.h"
#include "picture/model/picture_error.h"
#include "tests/picture/bmp_fixture.h"

namespace ky {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string reasonFor(const std::string& path) {
  try {
    readPictureFile(path);
  } catch (const PictureError& e) {
    return e.what();
  }
  return "(read)";
}

class PictureReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ky-reader-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const Bytes& bytes) const {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  fs::path dir_;
};

// The content decides, never the name.
TEST_F(PictureReaderTest, FilesAreReadByContentNotName) {
  const Bytes bmp = test::makeBmp(test::sampleImage(5, 3, test::shadesAndOthers()), {});
  EXPECT_EQ(readPictureFile(write("sheet.png", bmp)), decodeBmp(bmp));
  EXPECT_EQ(reasonFor(write("sheet.bmp", {'I', 'I', '*', 0, 8, 0, 0, 0})),
            "image TIFF non prise en charge: enregistrez-la en PNG ou en BMP");
  EXPECT_EQ(reasonFor(write("empty.bmp", {})),
            "fichier vide: il ne contient aucune image; indiquez une image BMP, PNG ou GIF");
}

TEST_F(PictureReaderTest, StandardInputIsReadAsAFile) {
  const Bytes bmp = test::makeBmp(test::sampleImage(5, 3, test::shadesAndOthers()), {});
  const int fd = ::open(write("sheet.bmp", bmp).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(readPictureDescriptor(fd), decodeBmp(bmp));
  ::close(fd);
}

// The words both programs show, never the system's English.
TEST_F(PictureReaderTest, FileErrorsInFrench) {
  fs::create_directory(dir_ / "folder");
  EXPECT_EQ(reasonFor((dir_ / "missing.bmp").string()), "fichier ou dossier introuvable");
  EXPECT_EQ(reasonFor((dir_ / "folder").string()), "c'est un dossier");
  EXPECT_EQ(reasonFor((dir_ / "folder" / "x" / "y.bmp").string()),
            "fichier ou dossier introuvable");
  EXPECT_EQ(reasonFor(write("plain", {}) + "/y.bmp"), "un élément du chemin n'est pas un dossier");
  EXPECT_EQ(reasonFor((dir_ / std::string(300, 'a')).string()), "nom de fichier trop long");
  const std::string locked = write("locked.bmp", {'B', 'M'});
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  // Root reads any file; as nobody, for file access only, it cannot.
  const bool asNobody = ::geteuid() == 0;
  if (asNobody) ::setfsuid(65534);
  const std::string lockedReason = reasonFor(locked);
  if (asNobody) ::setfsuid(0);
  EXPECT_EQ(lockedReason, "permission refusée");
}

}  // namespace
}  // namespace ky
