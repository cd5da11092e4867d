#pragma once

#include <cstdint>
#include <span>

#include "picture/formats/banded_decoding.h"
#include "picture/model/picture.h"

namespace ky {

// True when the bytes start like a Windows or OS/2 bitmap ("BM", or an OS/2 bitmap array "BA"),
// whatever the file is called.
bool looksLikeBmp(std::span<const std::uint8_t> bytes);

// Decodes a bitmap strictly: every pixel of the result is one the file defines, or entry 0 where
// the format itself leaves it undefined (RLE skips). Throws PictureError naming the reason.
// Uncompressed rows are decoded in bands on options.threads threads where that pays; the
// picture is the same bit for bit.
Picture decodeBmp(std::span<const std::uint8_t> bytes, const DecodeOptions& options = {});

}  // namespace ky
