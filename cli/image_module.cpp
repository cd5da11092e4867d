#include "cli/image_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <string>

#include "picture/formats/qt_image_module.h"
#include "picture/model/picture_error.h"

namespace ky {
namespace {

std::string moduleBeside(const char* relative) {
  std::array<char, 4096> self{};
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  std::string dir = n > 0 ? std::string(self.data(), static_cast<std::size_t>(n)) : std::string();
  const auto slash = dir.rfind('/');
  dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
  return dir + "/" + relative;
}

// Loaded once and kept: Qt cannot be unloaded safely.
KyReadQtImage* qtReader() {
  static KyReadQtImage* reader = [] {
    void* module = ::dlopen(moduleBeside(KY_QT_IMAGE_MODULE).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return static_cast<KyReadQtImage*>(nullptr);
    return reinterpret_cast<KyReadQtImage*>(::dlsym(module, kKyReadQtImageSymbol));
  }();
  return reader;
}

}  // namespace

Picture readWithImageModule(std::span<const std::uint8_t> bytes) {
  KyReadQtImage* read = qtReader();
  if (read == nullptr) {
    throw PictureError("pas une image bitmap, et le lecteur des autres formats (" +
                       std::string(KY_QT_IMAGE_MODULE) + ") est introuvable");
  }
  Picture picture;
  std::array<char, 512> error{};
  if (!read(bytes.data(), bytes.size(), &picture, error.data(), error.size()))
    throw PictureError(error.data());
  return picture;
}

}  // namespace ky
