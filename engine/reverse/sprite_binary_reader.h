#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "engine/reverse/sprite_text_reader.h"

namespace ky {

// Raw bytes that are not a whole number of sprites of the layout asked for: what() is one French
// line saying why and what to give instead.
class SpriteBinaryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads back the big-endian words --binary writes. The bytes say nothing of their layout, so the
// options must: a size (or a format, which means 32×32); then Graphlib unless Genlib is asked
// for, unmasked unless --masked is. The sprite count comes from the length, with the size words
// of --size-lines where the length fits only them, or fits both and every sprite starts with
// them. More than maxPixels pixels are refused. On threads as ReadThreads says, in parts of whole
// sprites (none under 256 KiB unless partBytes says), each given to partRead once read.
SpritePlanes readSpriteBinary(std::string_view bytes, const LayoutOptions& options,
                              std::uint64_t maxPixels, const ReadThreads& threads = {});

}  // namespace ky
