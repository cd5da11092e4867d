#pragma once

#include <cstdint>
#include <span>

namespace ky {

// Walks a PNG's chunks: each one complete with its checksum right, the header first, the end chunk
// there, and compressed data enough for the declared size at deflate's best ratio, so that a cut
// or damaged file is refused before libpng allocates for it or reports on standard error.
// Throws PictureError ("image PNG illisible : …").
void checkPngStructure(std::span<const std::uint8_t> bytes);

}  // namespace ky
