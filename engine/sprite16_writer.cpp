#include "engine/sprite16_writer.h"

#include "engine/c_source.h"
#include "engine/row_bits.h"
#include "engine/sprite_header.h"
#include "engine/sprite_loop.h"
#include "engine/word_forms.h"

namespace ky {
namespace {

// One sprite's rows and what goes ahead of them, at most.
std::size_t spriteBound(const ConvertSettings& settings) {
  std::size_t bound = 0;
  withWords(settings.notation, [&]<typename W>(W) {
    bound = 16 * lineBound<W>(settings.masked ? 3 : 2, 16) + W::leadBound(settings);
  });
  return bound;
}

}  // namespace

std::size_t Sprite16Writer::sizeBound(int count, const ConvertSettings& settings) {
  if (count <= 0) return 0;
  return static_cast<std::size_t>(count) * spriteBound(settings) + 64;
}

void Sprite16Writer::write(const SpriteSheet& sheet, int count, const ConvertSettings& settings,
                           ConversionObserver& observer, TextSink& sink) const {
  Sprite16Passes passes(sheet, count, settings);
  writePasses(passes, observer, sink);
}

Sprite16Passes::Sprite16Passes(const SpriteSheet& sheet, int count, const ConvertSettings& settings)
    : SheetPasses(count), sheet_(sheet), settings_(settings) {
  if (settings.notation.kind == OutputKind::C) {
    title_ = cBlockTitle(settings, HeaderVariant::Sprite16, 0);
    closing_ = kCSourceEnd;
  }
}

std::size_t Sprite16Passes::spriteBound() const {
  return ky::spriteBound(settings_);
}

void Sprite16Passes::write(int, SpriteRange sprites, ConversionObserver& observer, TextSink& sink) {
  withWords(settings_.notation, [&]<typename W>(W) { writeRows<W>(sprites, observer, sink); });
}

template <typename W>
void Sprite16Passes::writeRows(SpriteRange sprites, ConversionObserver& observer,
                               TextSink& sink) const {
  const SpriteSheet& sheet = sheet_;
  const bool masked = settings_.masked;
  const SpriteLead lead{HeaderVariant::Sprite16, 0, {}};
  constexpr std::size_t kRows = 16 * lineBound<W>(3, 16);
  writeSprites<W, kRows>(sprites, settings_, lead, &observer, sink, [&](int n, char* p) {
    const int top = (n - 1) * 16;
    for (int y = top; y < top + 16; ++y) {
      const RowBits row = readRow(sheet, y, observer);
      p = W::open16(p);
      if (masked) {
        p = W::word16(p, row.mask);
        p = W::next(p);
      }
      p = W::word16(p, row.dark);
      p = W::next(p);
      p = W::word16(p, row.light);
      p = W::close(p);
    }
    return p;
  });
}

}  // namespace ky
