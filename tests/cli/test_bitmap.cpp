#include "tests/cli/test_bitmap.h"

#include <vector>

#include "tests/picture/bmp_fixture.h"

namespace ky::test {

std::string makeBitmap24(int width, int height,
                         const std::function<std::uint32_t(int x, int y)>& colour) {
  TestImage image;
  image.width = width;
  image.height = height;
  image.argb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.argb.push_back(0xFF000000u | colour(x, y));
  const std::vector<std::uint8_t> bytes = makeBmp(image, BmpSpec{});
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace ky::test
