#pragma once

#include <cstdint>
#include <span>

namespace ky {

// Walks a GIF's blocks without decoding its colours: every block complete, the trailer there, and
// each frame's compressed data giving at least the frame's pixels (counted, not stored). Qt's
// reader fills what a cut file lacks with whatever it has, so this is where damage is seen.
// Throws PictureError ("image GIF illisible : …").
void checkGifStructure(std::span<const std::uint8_t> bytes);

}  // namespace ky
