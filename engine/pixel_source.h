#pragma once

#include <cstdint>

#include "engine/pixel_class.h"

namespace ky {

// The picture as the engine sees it. Colours are 24-bit RGB with red in the low byte; -1 outside.
class PixelSource {
 public:
  virtual ~PixelSource() = default;

  virtual std::int32_t point(int x, int y) const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;

  // Writes classifyPixel(point(x, y)) for x = 0 .. n-1 into out. A source may override it to
  // classify a whole row without a virtual call per pixel; the result must stay the same.
  virtual void classifyRow(int y, int n, PixelClass* out) const;
  // The same for x = x0 .. x0+n-1: a row of a sprite that is not at the left edge (a grid's).
  virtual void classifySpan(int x0, int y, int n, PixelClass* out) const;
  // The same for `rows` rows from y0 down, each n classes after the one above: a sprite's rows in
  // one call, so that a source reads them in one loop. By default a row at a time, through
  // classifyRow when x0 is 0.
  virtual void classifyBlock(int x0, int y0, int rows, int n, PixelClass* out) const;
  // True when point() gives -1 for no pixel inside width × height: its sprites are then counted
  // from its height instead of probed one by one (a cache miss each, on one thread).
  virtual bool outsideOnlyPastEdges() const { return false; }
};

}  // namespace ky
