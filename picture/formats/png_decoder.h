#pragma once

#include <cstdint>
#include <span>

#include "picture/formats/banded_decoding.h"
#include "picture/model/picture.h"

namespace ky {

// True when the bytes start like a PNG ("\x89PNG"), whatever the file is called. The rest of the
// signature is left to decodePng(), which names a signature damaged in transfer (line ends
// rewritten) rather than calling the file no picture.
bool looksLikePng(std::span<const std::uint8_t> bytes);

// Decodes a PNG strictly through libspng, one row at a time: every chunk's checksum right, the
// data complete up to the end chunk, every palette index inside the palette. Pixels are the
// file's samples taken to 8 bits (16-bit ones rounded), with tRNS applied and no gamma
// correction. Only options.columns columns are kept. Throws PictureError naming the reason.
Picture decodePng(std::span<const std::uint8_t> bytes, const DecodeOptions& options = {});

}  // namespace ky
