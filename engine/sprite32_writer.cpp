#include "engine/sprite32_writer.h"

#include <string_view>

#include "engine/row_bits.h"
#include "engine/sprite_header.h"
#include "engine/sprite_loop.h"

namespace ky {
namespace {

constexpr std::size_t kPlaneLine = 41;   // " dc.l" TAB "%" 32 CR LF
constexpr std::size_t kGenlibLine = 79;  // " dc.w" TAB "%" 16 ",%" 16 ",%" 16 ",%" 16 CR LF
constexpr std::string_view kGraphlibSize = " dc.w\t32,4\r\n";
constexpr std::string_view kGenlibSize = " dc.b\t32,2\r\n";
constexpr std::string_view kLightTitle = "clair:\r\n";
constexpr std::string_view kDarkTitle = "\r\n\r\nfonc\u00E9:\r\n";
constexpr std::string_view kMaskTitle = "\r\n\r\nmask:\r\n";

char* putPlaneLine(char* out, std::uint32_t plane) {
  out = putText(out, " dc.l\t%");
  out = putDigits(out, plane, 32, 0, 32);
  return putText(out, "\r\n");
}

SpriteLead leadOf(const ConvertSettings& settings, HeaderVariant variant, int accumulator) {
  std::string_view sizeLine;
  if (settings.sizeLines) sizeLine = variant == HeaderVariant::Genlib ? kGenlibSize : kGraphlibSize;
  return {variant, accumulator, sizeLine};
}

// One sprite's part of a block: its header line, size line and 32 rows.
std::size_t spriteBound(const ConvertSettings& settings) {
  const bool genlib = settings.format == TargetFormat::Genlib;
  const SpriteLead lead =
      leadOf(settings, genlib ? HeaderVariant::Genlib : HeaderVariant::Graphlib, 0);
  return headerLineBound(settings) + lead.sizeLine.size() +
         32 * (genlib ? kGenlibLine : kPlaneLine);
}

}  // namespace

std::size_t Sprite32Writer::sizeBound(int count, const ConvertSettings& settings) {
  if (count <= 0) return 0;
  const std::size_t sprites = static_cast<std::size_t>(count) * spriteBound(settings);
  if (settings.format == TargetFormat::Genlib) return sprites;
  return kLightTitle.size() + kDarkTitle.size() + kMaskTitle.size() + 3 * sprites;
}

void Sprite32Writer::write(const SpriteSheet& sheet, int count, const ConvertSettings& settings,
                           ConversionObserver& observer, TextSink& sink) const {
  Sprite32Passes passes(sheet, count, settings);
  writePasses(passes, observer, sink);
}

Sprite32Passes::Sprite32Passes(const SpriteSheet& sheet, int count, const ConvertSettings& settings)
    : SheetPasses(count), sheet_(sheet), settings_(settings) {
  if (!genlib() && count > 0) darkAndMask_.resize(2 * static_cast<std::size_t>(count) * 32);
}

int Sprite32Passes::passCount() const {
  return genlib() ? 1 : 3;
}

std::string_view Sprite32Passes::title(int pass) const {
  if (genlib()) return {};
  return pass == 0 ? kLightTitle : pass == 1 ? kDarkTitle : kMaskTitle;
}

std::size_t Sprite32Passes::spriteBound() const {
  return ky::spriteBound(settings_);
}

void Sprite32Passes::write(int pass, SpriteRange sprites, ConversionObserver& observer,
                           TextSink& sink) {
  if (genlib()) {
    writeGenlib(sprites, observer, sink);
  } else if (pass == 0) {
    writeLight(sprites, observer, sink);
  } else {
    // plane 0: dark ("f", header line 1), plane 1: mask ("m", header line 2)
    writePlane(static_cast<std::size_t>(pass - 1), sprites, sink);
  }
}

void Sprite32Passes::writeGenlib(SpriteRange sprites, ConversionObserver& observer,
                                 TextSink& sink) const {
  const SpriteLead lead = leadOf(settings_, HeaderVariant::Genlib, 0);
  writeSprites<32 * kGenlibLine>(sprites, settings_, lead, &observer, sink, [&](int n, char* p) {
    const int top = (n - 1) * 32;
    for (int y = top; y < top + 32; ++y) {
      const RowBits row = readRow(sheet_, y, observer);
      p = putText(p, " dc.w\t%");
      p = putDigits(p, row.dark, 32, 0, 16);
      p = putText(p, ",%");
      p = putDigits(p, row.light, 32, 0, 16);
      p = putText(p, ",%");
      p = putDigits(p, row.dark, 32, 16, 16);
      p = putText(p, ",%");
      p = putDigits(p, row.light, 32, 16, 16);
      p = putText(p, "\r\n");
    }
    return p;
  });
}

void Sprite32Passes::writeLight(SpriteRange sprites, ConversionObserver& observer, TextSink& sink) {
  const SpriteLead light = leadOf(settings_, HeaderVariant::Graphlib, 0);
  writeSprites<32 * kPlaneLine>(sprites, settings_, light, &observer, sink, [&](int n, char* p) {
    const int top = (n - 1) * 32;
    for (int y = top; y < top + 32; ++y) {
      const RowBits row = readRow(sheet_, y, observer);
      p = putPlaneLine(p, row.light);
      darkAndMask_[2 * static_cast<std::size_t>(y)] = row.dark;
      darkAndMask_[2 * static_cast<std::size_t>(y) + 1] = row.mask;
    }
    return p;
  });
}

void Sprite32Passes::writePlane(std::size_t plane, SpriteRange sprites, TextSink& sink) const {
  const SpriteLead lead = leadOf(settings_, HeaderVariant::Graphlib, static_cast<int>(plane) + 1);
  writeSprites<32 * kPlaneLine>(sprites, settings_, lead, nullptr, sink, [&](int n, char* p) {
    const auto top = static_cast<std::size_t>(n - 1) * 32;
    for (std::size_t y = top; y < top + 32; ++y) p = putPlaneLine(p, darkAndMask_[2 * y + plane]);
    return p;
  });
}

}  // namespace ky
