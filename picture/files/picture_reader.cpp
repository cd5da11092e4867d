#include "picture/files/picture_reader.h"

#include <new>
#include <string>

#include "picture/files/input_bytes.h"
#include "picture/files/io_error.h"
#include "picture/model/picture_error.h"

namespace ky {
namespace {

// The bytes are dropped as soon as they are decoded: the text, made next, is the larger part.
template <typename Read>
Picture readAndDecode(const Read& read, const DecodeOptions& options) {
  try {
    const InputBytes input = read();
    try {
      Picture picture = decodePicture(input.bytes(), options);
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

Picture readPictureFile(const std::string& path, const DecodeOptions& options, FileKinds kinds) {
  return readAndDecode(
      [&] { return InputBytes::readFile(path, InputBytes::kMaxStreamBytes, kinds); }, options);
}

Picture readPictureDescriptor(int fd, const DecodeOptions& options) {
  return readAndDecode([&] { return InputBytes::readDescriptor(fd); }, options);
}

}  // namespace ky
