#include "engine/pixel_source.h"

namespace ky {

void PixelSource::classifyRow(int y, int n, PixelClass* out) const {
  for (int x = 0; x < n; ++x) out[x] = classifyPixel(point(x, y));
}

void PixelSource::classifySpan(int x0, int y, int n, PixelClass* out) const {
  for (int x = 0; x < n; ++x) out[x] = classifyPixel(point(x0 + x, y));
}

void PixelSource::classifyBlock(int x0, int y0, int rows, int n, PixelClass* out) const {
  for (int y = y0; y < y0 + rows; ++y, out += n) {
    if (x0 == 0) {
      classifyRow(y, n, out);
    } else {
      classifySpan(x0, y, n, out);
    }
  }
}

}  // namespace ky
