#include "picture/files/picture_loader.h"

#include "picture/files/picture_reader.h"
#include "picture/formats/qt_image_reader.h"

namespace ky {

Picture loadPicture(std::span<const std::uint8_t> bytes) {
  return decodePicture(bytes, readQtImage);
}

Picture loadPictureFile(const std::filesystem::path& path) {
  return readPictureFile(path.string(), readQtImage, {}, FileKinds::RegularOnly);
}

}  // namespace ky
