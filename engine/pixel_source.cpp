#include "engine/pixel_source.h"

namespace ky {

void PixelSource::classifyRow(int y, int n, PixelClass* out) const {
  for (int x = 0; x < n; ++x) out[x] = classifyPixel(point(x, y));
}

void PixelSource::classifySpan(int x0, int y, int n, PixelClass* out) const {
  for (int x = 0; x < n; ++x) out[x] = classifyPixel(point(x0 + x, y));
}

}  // namespace ky
