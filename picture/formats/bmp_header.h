#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "picture/model/picture_error.h"
#include "picture/model/refusal_messages.h"

// The headers of a Windows or OS/2 bitmap read and checked, for the pixel decoding that follows.
namespace ky::bmp {

using Bytes = std::span<const std::uint8_t>;

inline constexpr std::uint32_t kRgb = 0;
inline constexpr std::uint32_t kRle8 = 1;
inline constexpr std::uint32_t kRle4 = 2;
inline constexpr std::uint32_t kBitfields = 3;
inline constexpr std::uint32_t kAlphaBitfields = 6;
inline constexpr std::uint32_t kOpaque = 0xFF000000u;

// A bitmap that cannot be decoded, damaged or of a variant Ky does not read.
[[noreturn]] inline void fail(const std::string& reason) {
  throw PictureError(damagedImage(reason));
}
[[noreturn]] inline void impossible(const std::string& what) {
  fail("en-tête impossible: " + what);
}

struct Masks {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
  std::uint32_t alpha = 0;  // 0: no alpha channel, every pixel opaque
};

struct Header {
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool topDown = false;
  unsigned bpp = 0;
  std::uint32_t compression = kRgb;
  std::size_t dataOffset = 0;
  std::uint32_t fileSize = 0;          // as the file header declares it
  std::vector<std::uint32_t> palette;  // 0xAARRGGBB, opaque
  Masks masks;
};

// The file header, the information header, the colour masks and the palette, each checked for
// what the pixel decoding relies on. Throws PictureError naming the first fault.
Header readHeader(Bytes b);

}  // namespace ky::bmp
