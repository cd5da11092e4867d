#pragma once

#include <cstddef>
#include <string_view>

#include "engine/conversion_observer.h"
#include "engine/text_sink.h"

namespace ky {

// Sprites first .. last, numbered from 1.
struct SpriteRange {
  int first = 1;
  int last = 0;
};

// A writer's text as passes over the sprites, one after the other: each pass its title, then the
// part of every sprite in order (a later pass may print what an earlier one kept). Within a pass,
// ranges of sprites may be written apart, at the same time on several threads, each with its own
// observer and sink, and joined in order: the same text.
class SheetPasses {
 public:
  explicit SheetPasses(int count) : count_(count) {}
  virtual ~SheetPasses() = default;

  int spriteCount() const { return count_; }
  virtual int passCount() const = 0;
  virtual std::string_view title(int pass) const = 0;
  // What follows the last pass (the end of a C source's last array).
  virtual std::string_view closing() const { return {}; }
  virtual void write(int pass, SpriteRange sprites, ConversionObserver& observer,
                     TextSink& sink) = 0;
  // At least the length of one sprite's part in any pass.
  virtual std::size_t spriteBound() const = 0;

 private:
  int count_;
};

// Every pass over every sprite, in order, on the caller's thread; nothing when there are no
// sprites.
void writePasses(SheetPasses& passes, ConversionObserver& observer, TextSink& sink);

}  // namespace ky
