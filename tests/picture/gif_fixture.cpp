#include "tests/picture/gif_fixture.h"

#include <algorithm>
#include <cstddef>

namespace ky::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Minimum code size 2: clear is 4, end 5; after a clear the table starts at 6 and reaches the
// four-bit codes only at its third entry.
Bytes lzwCodes(const std::vector<std::uint8_t>& indices) {
  Bytes packed;
  std::uint32_t bits = 0;
  int count = 0;
  const auto code = [&](unsigned c) {
    bits |= c << count;
    count += 3;
    while (count >= 8) {
      packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  };
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (i % 2 == 0) code(4);
    code(indices[i]);
  }
  code(5);
  if (count > 0) packed.push_back(static_cast<std::uint8_t>(bits));
  return packed;
}

}  // namespace

std::vector<std::uint8_t> makeGif(const GifLayout& layout) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  put16(out, layout.screenWidth);
  put16(out, layout.screenHeight);
  out.insert(out.end(), {0x91, 0, 0});  // a global table of four colours
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint32_t c = i < layout.palette.size() ? layout.palette[i] : 0;
    out.insert(out.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                           static_cast<std::uint8_t>(c)});
  }
  out.push_back(0x2C);
  put16(out, 0);
  put16(out, 0);
  put16(out, layout.frameWidth);
  put16(out, layout.frameHeight);
  out.insert(out.end(), {0, 2});  // no local table; minimum code size
  const Bytes codes = lzwCodes(layout.indices);
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
               codes.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.insert(out.end(), {0, 0x3B});
  return out;
}

}  // namespace ky::test
