#include "engine/sprite16_writer.h"

#include "engine/row_bits.h"
#include "engine/sprite_header.h"
#include "engine/sprite_loop.h"

namespace ky {
namespace {

constexpr std::size_t kMaskedLine = 61;    // " dc.w" TAB "%" 16 ",%" 16 ",%" 16 CR LF
constexpr std::size_t kUnmaskedLine = 43;  // " dc.w" TAB "%" 16 ",%" 16 CR LF

}  // namespace

std::size_t Sprite16Writer::sizeBound(int count, const ConvertSettings& settings) {
  if (count <= 0) return 0;
  const std::size_t lineLength = settings.masked ? kMaskedLine : kUnmaskedLine;
  return static_cast<std::size_t>(count) * (16 * lineLength + headerLineBound(settings));
}

void Sprite16Writer::write(const SpriteSheet& sheet, int count, const ConvertSettings& settings,
                           ConversionObserver& observer, TextSink& sink) const {
  Sprite16Passes passes(sheet, count, settings);
  writePasses(passes, observer, sink);
}

void Sprite16Passes::write(int, SpriteRange sprites, ConversionObserver& observer, TextSink& sink) {
  const SpriteSheet& sheet = sheet_;
  const bool masked = settings_.masked;
  const SpriteLead lead{HeaderVariant::Sprite16, 0, {}};
  writeSprites<16 * kMaskedLine>(sprites, settings_, lead, &observer, sink, [&](int n, char* p) {
    const int top = (n - 1) * 16;
    for (int y = top; y < top + 16; ++y) {
      const RowBits row = readRow(sheet, y, observer);
      p = putText(p, " dc.w\t%");
      if (masked) {
        p = putDigits(p, row.mask, 16, 0, 16);
        p = putText(p, ",%");
      }
      p = putDigits(p, row.dark, 16, 0, 16);
      p = putText(p, ",%");
      p = putDigits(p, row.light, 16, 0, 16);
      p = putText(p, "\r\n");
    }
    return p;
  });
}

}  // namespace ky
