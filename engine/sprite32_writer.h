#pragma once

#include <cstddef>

#include "conversion_observer.h"
#include "convert_settings.h"
#include "sprite_sheet.h"
#include "text_sink.h"

namespace ky {

// 32×32 sprites: three " dc.l" blocks under "clair:", "foncé:", "mask:" (Graphlib), or one block of
// " dc.w" lines with the dark and light halves interleaved (Genlib).
class Sprite32Writer {
 public:
  // The text of the first `count` sprites of a 32×32 sheet, handed to sink in pieces.
  void write(const SpriteSheet& sheet, int count, const ConvertSettings& settings,
             ConversionObserver& observer, TextSink& sink) const;
  // At least the length of the text of `count` sprites.
  static std::size_t sizeBound(int count, const ConvertSettings& settings);
};

}  // namespace ky
