#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/conversion_observer.h"
#include "engine/convert_settings.h"
#include "engine/sheet_passes.h"
#include "engine/sprite_sheet.h"
#include "engine/text_sink.h"

namespace ky {

// 16×16 sprites as " dc.w" lines: mask, dark, light per row (masked) or dark, light (unmasked);
// or the same words in another notation (settings.notation).
class Sprite16Writer {
 public:
  // The text of the first `count` sprites of a 16×16 sheet, handed to sink in pieces.
  void write(const SpriteSheet& sheet, int count, const ConvertSettings& settings,
             ConversionObserver& observer, TextSink& sink) const;
  // At least the length of the text of `count` sprites.
  static std::size_t sizeBound(int count, const ConvertSettings& settings);
};

// The same text as one pass, for ranges of sprites written apart. The sheet and settings must
// outlive it.
class Sprite16Passes final : public SheetPasses {
 public:
  Sprite16Passes(const SpriteSheet& sheet, int count, const ConvertSettings& settings);

  int passCount() const override { return 1; }
  std::string_view title(int) const override { return title_; }
  std::string_view closing() const override { return closing_; }
  void write(int pass, SpriteRange sprites, ConversionObserver& observer, TextSink& sink) override;
  std::size_t spriteBound() const override;

 private:
  template <typename Words>
  void writeRows(SpriteRange sprites, ConversionObserver& observer, TextSink& sink) const;

  SpriteSheet sheet_;
  const ConvertSettings& settings_;
  std::string title_;  // C only: the array of unlabelled first rows
  std::string closing_;
};

}  // namespace ky
