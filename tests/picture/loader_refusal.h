#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/files/picture_loader.h"
#include "picture/model/picture_error.h"

namespace ky::test {

// The loader's reason for refusing the bytes, or "(read)" when it reads them.
inline std::string refusal(const std::vector<std::uint8_t>& bytes) {
  try {
    loadPicture(bytes);
  } catch (const PictureError& e) {
    return e.what();
  }
  return "(read)";
}

}  // namespace ky::test
