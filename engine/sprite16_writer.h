#pragma once

#include <cstddef>

#include "conversion_observer.h"
#include "convert_settings.h"
#include "sprite_sheet.h"
#include "text_sink.h"

namespace ky {

// 16×16 sprites as " dc.w" lines: mask, dark, light per row (masked) or dark, light (unmasked).
class Sprite16Writer {
 public:
  // The text of the first `count` sprites of a 16×16 sheet, handed to sink in pieces.
  void write(const SpriteSheet& sheet, int count, const ConvertSettings& settings,
             ConversionObserver& observer, TextSink& sink) const;
  // At least the length of the text of `count` sprites.
  static std::size_t sizeBound(int count, const ConvertSettings& settings);
};

}  // namespace ky
