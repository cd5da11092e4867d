#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion_observer.h"
#include "engine/convert_settings.h"
#include "engine/sheet_passes.h"
#include "engine/sprite_sheet.h"
#include "engine/text_sink.h"

namespace ky {

// 32×32 sprites: three " dc.l" blocks under "clair:", "foncé:", "mask:" (Graphlib), or one block of
// " dc.w" lines with the dark and light halves interleaved (Genlib); or the same words in another
// notation (settings.notation).
class Sprite32Writer {
 public:
  // The text of the first `count` sprites of a 32×32 sheet, handed to sink in pieces.
  void write(const SpriteSheet& sheet, int count, const ConvertSettings& settings,
             ConversionObserver& observer, TextSink& sink) const;
  // At least the length of the text of `count` sprites.
  static std::size_t sizeBound(int count, const ConvertSettings& settings);
};

// The same text as passes: Genlib's one block, or Graphlib's light, dark and mask blocks. The
// light pass reads the rows and keeps the dark and mask planes as bits (8 bytes a row instead of
// 82 bytes of text) for the two passes that print them, so the blocks are joined without holding
// or copying the text. The sheet and settings must outlive it.
class Sprite32Passes final : public SheetPasses {
 public:
  Sprite32Passes(const SpriteSheet& sheet, int count, const ConvertSettings& settings);

  int passCount() const override;
  std::string_view title(int pass) const override;
  std::string_view closing() const override { return closing_; }
  void write(int pass, SpriteRange sprites, ConversionObserver& observer, TextSink& sink) override;
  std::size_t spriteBound() const override;

 private:
  bool genlib() const { return settings_.format == TargetFormat::Genlib; }
  template <typename Words>
  void writeGenlib(SpriteRange sprites, ConversionObserver& observer, TextSink& sink) const;
  template <typename Words>
  void writeLight(SpriteRange sprites, ConversionObserver& observer, TextSink& sink);
  template <typename Words>
  void writePlane(std::size_t plane, SpriteRange sprites, TextSink& sink) const;

  SpriteSheet sheet_;
  const ConvertSettings& settings_;
  std::vector<std::uint32_t> darkAndMask_;  // Graphlib: per row, dark then mask
  std::array<std::string, 3> titles_;       // per pass; none for Genlib and raw bytes
  std::string closing_;
};

}  // namespace ky
