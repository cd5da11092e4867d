#include "picture/formats/gif_decoder.h"
#include "picture/model/picture_error.h"
namespace ky {
bool looksLikeGif(std::span<const std::uint8_t> b) {
  return b.size() > 4 && b[0] == 0x47 && b[1] == 0x49;
}
Picture decodeGif(std::span<const std::uint8_t>, const DecodeOptions&) {
  throw PictureError("stub");
}
}  // namespace ky
