#include "engine/row_bits.h"

#include <array>
#include <cstring>

namespace ky {

std::string RowBits::digits(std::uint32_t plane) const {
  std::string text(static_cast<std::size_t>(size), '0');
  putDigits(text.data(), plane, size, 0, size);
  return text;
}

RowBits readRow(const SpriteSheet& sheet, int y, ConversionObserver& observer) {
  const int s = sheet.edge();
  const PixelSource& source = sheet.source();
  std::array<PixelClass, 32> classes;
  const auto n = static_cast<std::uint64_t>(s);
  if (observer.watches(n)) {
    // Someone is counting: tell each read before it happens.
    for (int x = 0; x < s; ++x) {
      observer.pixelRead();
      classes[static_cast<std::size_t>(x)] = classifyPixel(source.point(x, y));
    }
  } else {
    observer.pixelsRead(n);
    source.classifyRow(y, s, classes.data());
  }
  RowBits row;
  row.size = s;
  for (int x = 0; x < s; x += 8) {
    std::uint64_t v;
    std::memcpy(&v, classes.data() + x, 8);
    row.mask = (row.mask << 8) | packBytes(v);
    row.dark = (row.dark << 8) | packBytes(v >> 1);
    row.light = (row.light << 8) | packBytes(v >> 2);
  }
  return row;
}

}  // namespace ky
