#include "picture/files/picture_reader.h"

#include <new>
#include <string>

#include "picture/files/input_bytes.h"
#include "picture/files/io_error.h"
#include "picture/formats/bmp_decoder.h"
#include "picture/model/picture_error.h"

namespace ky {
namespace {

// The bytes are dropped as soon as they are decoded: the text, made next, is the larger part.
template <typename Read>
Picture readAndDecode(const Read& read, OtherFormatReader readOther, const DecodeOptions& bands) {
  try {
    const InputBytes input = read();
    try {
      Picture picture = decodePicture(input.bytes(), readOther, bands);
      input.checkUnchanged();
      return picture;
    } catch (const PictureError&) {
      input.checkUnchanged();  // a cut file's refusal names the cut, not what the cut broke
      throw;
    }
  } catch (const IoError& e) {
    throw PictureError(e.what());
  } catch (const std::bad_alloc&) {
    throw PictureError(std::string(kNoMemoryForPicture));
  }
}

}  // namespace

Picture decodePicture(std::span<const std::uint8_t> bytes, OtherFormatReader readOther,
                      const DecodeOptions& bands) {
  if (looksLikeBmp(bytes)) return decodeBmp(bytes, bands);
  return readOther(bytes);
}

Picture readPictureFile(const std::string& path, OtherFormatReader readOther,
                        const DecodeOptions& bands, FileKinds kinds) {
  return readAndDecode(
      [&] { return InputBytes::readFile(path, InputBytes::kMaxStreamBytes, kinds); }, readOther,
      bands);
}

Picture readPictureDescriptor(int fd, OtherFormatReader readOther, const DecodeOptions& bands) {
  return readAndDecode([&] { return InputBytes::readDescriptor(fd); }, readOther, bands);
}

}  // namespace ky
