#include "picture/files/picture_reader.h"

#include <new>
#include <string>

#include "engine/parallel/task_pool.h"
#include "picture/files/input_bytes.h"
#include "picture/files/io_error.h"
#include "picture/model/picture_error.h"

namespace ky {
namespace {

// Inputs under this are unmapped at once: their pages cost less than waking the threads.
constexpr std::size_t kMinDroppedBytes = std::size_t{8} << 20;

// A mapped input's pages given back on the decoding's threads, a share each, so that unmapping
// it is quick: on one thread the 48 MB of 65,536 16×16 sprites took 1.5 ms, 402 MB of 32×32 ones
// about 15.
void dropOnThreads(const InputBytes& input, const DecodeOptions& options) {
  const std::span<const std::uint8_t> bytes = input.bytes();
  if (options.pool == nullptr || options.threads < 2 || bytes.size() < kMinDroppedBytes) return;
  const auto parts = static_cast<std::size_t>(options.threads);
  runTasks(options.pool, options.threads, options.threads, [&](int k) {
    const std::size_t from = bytes.size() * static_cast<std::size_t>(k) / parts;
    const std::size_t to = bytes.size() * (static_cast<std::size_t>(k) + 1) / parts;
    input.dropPages(bytes.subspan(from, to - from));
  });
}

// The bytes are dropped as soon as they are decoded: the text, made next, is the larger part.
template <typename Read>
Picture readAndDecode(const Read& read, const DecodeOptions& options) {
  try {
    const InputBytes input = read();
    try {
      Picture picture = decodePicture(input.bytes(), options);
      input.checkUnchanged();
      dropOnThreads(input, options);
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
