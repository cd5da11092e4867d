#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/formats/picture_format.h"
#include "picture/model/picture_error.h"

namespace ky::test {

// The reader's reason for refusing the bytes, or "(read)" when it reads them.
inline std::string refusal(const std::vector<std::uint8_t>& bytes) {
  try {
    decodePicture(bytes);
  } catch (const PictureError& e) {
    return e.what();
  }
  return "(read)";
}

}  // namespace ky::test
