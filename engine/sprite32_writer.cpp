#include "engine/sprite32_writer.h"

#include <string_view>

#include "engine/c_source.h"
#include "engine/row_bits.h"
#include "engine/sprite_header.h"
#include "engine/sprite_loop.h"
#include "engine/word_forms.h"

namespace ky {
namespace {

template <typename W>
SpriteLead leadOf(const ConvertSettings& settings, HeaderVariant variant, int accumulator) {
  std::string_view sizeLine;
  if (settings.sizeLines)
    sizeLine = variant == HeaderVariant::Genlib ? W::kGenlibSize : W::kGraphlibSize;
  return {variant, accumulator, sizeLine};
}

// One sprite's part of a block: its header line, size line and 32 rows.
std::size_t spriteBound(const ConvertSettings& settings) {
  const bool genlib = settings.format == TargetFormat::Genlib;
  std::size_t bound = 0;
  withWords(settings.notation, [&]<typename W>(W) {
    bound = W::leadBound(settings) + 32 * (genlib ? lineBound<W>(4, 16) : lineBound<W>(1, 32));
  });
  return bound;
}

// Graphlib's block titles: a label line each, the later ones after two empty lines.
std::string assemblerTitle(int block) {
  std::string title = block == 0 ? "" : "\r\n\r\n";
  title += kGraphlibBlockLabels[block];
  title += ":\r\n";
  return title;
}

}  // namespace

std::size_t Sprite32Writer::sizeBound(int count, const ConvertSettings& settings) {
  if (count <= 0) return 0;
  const std::size_t sprites = static_cast<std::size_t>(count) * spriteBound(settings);
  if (settings.format == TargetFormat::Genlib) return sprites + 64;
  return 3 * (sprites + 64);
}

void Sprite32Writer::write(const SpriteSheet& sheet, int count, const ConvertSettings& settings,
                           ConversionObserver& observer, TextSink& sink) const {
  Sprite32Passes passes(sheet, count, settings);
  writePasses(passes, observer, sink);
}

Sprite32Passes::Sprite32Passes(const SpriteSheet& sheet, int count, const ConvertSettings& settings)
    : SheetPasses(count), sheet_(sheet), settings_(settings) {
  if (!genlib() && count > 0) darkAndMask_.resize(2 * static_cast<std::size_t>(count) * 32);
  const HeaderVariant variant = genlib() ? HeaderVariant::Genlib : HeaderVariant::Graphlib;
  const OutputKind kind = settings.notation.kind;
  for (int block = 0; block < passCount(); ++block) {
    auto& title = titles_[static_cast<std::size_t>(block)];
    if (kind == OutputKind::C) {
      title = cBlockTitle(settings, variant, block);
    } else if (kind == OutputKind::Assembler && !genlib()) {
      title = assemblerTitle(block);
    }
  }
  if (kind == OutputKind::C) closing_ = kCSourceEnd;
}

int Sprite32Passes::passCount() const {
  return genlib() ? 1 : 3;
}

std::string_view Sprite32Passes::title(int pass) const {
  return titles_[static_cast<std::size_t>(pass)];
}

std::size_t Sprite32Passes::spriteBound() const {
  return ky::spriteBound(settings_);
}

void Sprite32Passes::write(int pass, SpriteRange sprites, ConversionObserver& observer,
                           TextSink& sink) {
  withWords(settings_.notation, [&]<typename W>(W) {
    if (genlib()) {
      writeGenlib<W>(sprites, observer, sink);
    } else if (pass == 0) {
      writeLight<W>(sprites, observer, sink);
    } else {
      // plane 0: dark ("f", header line 1), plane 1: mask ("m", header line 2)
      writePlane<W>(static_cast<std::size_t>(pass - 1), sprites, sink);
    }
  });
}

template <typename W>
void Sprite32Passes::writeGenlib(SpriteRange sprites, ConversionObserver& observer,
                                 TextSink& sink) const {
  const SpriteLead lead = leadOf<W>(settings_, HeaderVariant::Genlib, 0);
  constexpr std::size_t kRows = 32 * lineBound<W>(4, 16);
  writeSprites<W, kRows>(sprites, settings_, lead, &observer, sink, [&](int n, char* p) {
    const int top = (n - 1) * 32;
    for (int y = top; y < top + 32; ++y) {
      const RowBits row = readRow(sheet_, y, observer);
      p = W::open16(p);
      p = W::word16(p, row.dark >> 16);
      p = W::next(p);
      p = W::word16(p, row.light >> 16);
      p = W::next(p);
      p = W::word16(p, row.dark & 0xFFFFu);
      p = W::next(p);
      p = W::word16(p, row.light & 0xFFFFu);
      p = W::close(p);
    }
    return p;
  });
}

template <typename W>
void Sprite32Passes::writeLight(SpriteRange sprites, ConversionObserver& observer, TextSink& sink) {
  const SpriteLead light = leadOf<W>(settings_, HeaderVariant::Graphlib, 0);
  constexpr std::size_t kRows = 32 * lineBound<W>(1, 32);
  writeSprites<W, kRows>(sprites, settings_, light, &observer, sink, [&](int n, char* p) {
    const int top = (n - 1) * 32;
    for (int y = top; y < top + 32; ++y) {
      const RowBits row = readRow(sheet_, y, observer);
      p = W::close(W::word32(W::open32(p), row.light));
      darkAndMask_[2 * static_cast<std::size_t>(y)] = row.dark;
      darkAndMask_[2 * static_cast<std::size_t>(y) + 1] = row.mask;
    }
    return p;
  });
}

template <typename W>
void Sprite32Passes::writePlane(std::size_t plane, SpriteRange sprites, TextSink& sink) const {
  const SpriteLead lead =
      leadOf<W>(settings_, HeaderVariant::Graphlib, static_cast<int>(plane) + 1);
  constexpr std::size_t kRows = 32 * lineBound<W>(1, 32);
  writeSprites<W, kRows>(sprites, settings_, lead, nullptr, sink, [&](int n, char* p) {
    const auto top = static_cast<std::size_t>(n - 1) * 32;
    for (std::size_t y = top; y < top + 32; ++y)
      p = W::close(W::word32(W::open32(p), darkAndMask_[2 * y + plane]));
    return p;
  });
}

}  // namespace ky
