// The Qt image readers as a module that ky-convert loads only for a picture that is not a bitmap:
// linking Qt's GUI library costs every run about 15 ms before main(), more than converting a
// small sheet.
#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <new>

#include "picture/formats/qt_image_module.h"
#include "picture/formats/qt_image_reader.h"
#include "picture/model/picture_error.h"
#include "picture/model/refusal_messages.h"

namespace {

// libpng reports some errors with its own fprintf to standard error, past Qt's message handler.
// ky-convert tells a refusal in one French line of its own, so for the time of a read that
// descriptor goes to /dev/null; the module runs in ky-convert only, on its one thread.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;
  ~QuietStandardError() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) bool kyReadQtImage(const std::uint8_t* bytes,
                                                                     std::size_t size,
                                                                     ky::Picture* out, char* error,
                                                                     std::size_t errorSize) {
  // Image format plugins load only under an application object; it is given no arguments, so
  // that it reads none of the program's, and lives as long as the module.
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "ky-convert";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
  }
  const auto fail = [&](const char* reason) {
    if (errorSize == 0) return false;
    std::strncpy(error, reason, errorSize - 1);
    error[errorSize - 1] = '\0';
    return false;
  };
  const QuietStandardError quiet;
  try {
    *out = ky::readQtImage({bytes, size});
    return true;
  } catch (const ky::PictureError& e) {
    return fail(e.what());
  } catch (const std::bad_alloc&) {
    return fail(ky::kNoMemoryForPicture.data());
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
