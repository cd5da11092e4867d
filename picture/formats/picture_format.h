#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "picture/formats/banded_decoding.h"
#include "picture/model/picture.h"

namespace ky {

// What a file holds, found by its content and never by its name.
enum class PictureFormat { Bmp, Png, Gif, Refused };

struct FormatFound {
  PictureFormat format = PictureFormat::Refused;
  // For a refused format Ky can name ("TIFF", "JPEG"); empty when the content is unknown.
  std::string_view name;
  bool lossy = false;  // a lossy format: it cannot carry four exact colours
};

FormatFound findFormat(std::span<const std::uint8_t> bytes);

// The one format choice: bitmaps through Ky's own decoder, PNG through libspng, GIF through giflib.
// Anything else is refused with one French line that names what it found where it can. Throws
// PictureError.
Picture decodePicture(std::span<const std::uint8_t> bytes, const DecodeOptions& options = {});

}  // namespace ky
