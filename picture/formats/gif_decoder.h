#pragma once

#include <cstdint>
#include <span>

#include "picture/formats/banded_decoding.h"
#include "picture/model/picture.h"

namespace ky {

// True when the bytes start with a GIF signature ("GIF87a" or "GIF89a").
bool looksLikeGif(std::span<const std::uint8_t> bytes);

// Decodes a GIF's first frame strictly, through giflib, a row at a time. The picture covers the
// logical screen (grown to hold the frame where the frame reaches past it); the frame sits at its
// position and the screen around it is "no colour", as are the pixels of the transparent index a
// graphic control block before the frame names. Every later frame is decoded too, only to see that
// the file is whole. Throws PictureError ("image GIF illisible: …").
Picture decodeGif(std::span<const std::uint8_t> bytes, const DecodeOptions& options = {});

}  // namespace ky
