#include "sprite32_writer.h"

#include <string_view>
#include <vector>

#include "row_bits.h"
#include "sprite_header.h"
#include "sprite_loop.h"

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

std::size_t spriteBound(const ConvertSettings& settings, std::size_t sizeLine, std::size_t line) {
  return headerLineBound(settings) + sizeLine + 32 * line;
}

SpriteLead leadOf(const ConvertSettings& settings, HeaderVariant variant, int accumulator) {
  std::string_view sizeLine;
  if (settings.sizeLines) sizeLine = variant == HeaderVariant::Genlib ? kGenlibSize : kGraphlibSize;
  return {variant, accumulator, sizeLine};
}

void writeGenlib(const SpriteSheet& sheet, int count, const ConvertSettings& settings,
                 ConversionObserver& observer, TextSink& sink) {
  const SpriteLead lead = leadOf(settings, HeaderVariant::Genlib, 0);
  writeSprites<32 * kGenlibLine>(count, settings, lead, &observer, sink, [&](int n, char* p) {
    const int top = (n - 1) * 32;
    for (int y = top; y < top + 32; ++y) {
      const RowBits row = readRow(sheet, y, observer);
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

// The light block is written as the rows are read; the dark and mask planes are kept as bits
// (8 bytes a row instead of 82 bytes of text) and written after it, so the three blocks are joined
// without holding or copying the text.
void writeGraphlib(const SpriteSheet& sheet, int count, const ConvertSettings& settings,
                   ConversionObserver& observer, TextSink& sink) {
  std::vector<std::uint32_t> darkAndMask(2 * static_cast<std::size_t>(count) * 32);
  sink.write(kLightTitle);
  const SpriteLead light = leadOf(settings, HeaderVariant::Graphlib, 0);
  writeSprites<32 * kPlaneLine>(count, settings, light, &observer, sink, [&](int n, char* p) {
    const int top = (n - 1) * 32;
    for (int y = top; y < top + 32; ++y) {
      const RowBits row = readRow(sheet, y, observer);
      p = putPlaneLine(p, row.light);
      darkAndMask[2 * static_cast<std::size_t>(y)] = row.dark;
      darkAndMask[2 * static_cast<std::size_t>(y) + 1] = row.mask;
    }
    return p;
  });

  // plane 0: dark ("f", header line 1), plane 1: mask ("m", header line 2)
  for (std::size_t plane = 0; plane < 2; ++plane) {
    sink.write(plane == 0 ? kDarkTitle : kMaskTitle);
    const SpriteLead lead = leadOf(settings, HeaderVariant::Graphlib, static_cast<int>(plane) + 1);
    writeSprites<32 * kPlaneLine>(count, settings, lead, nullptr, sink, [&](int n, char* p) {
      const auto top = static_cast<std::size_t>(n - 1) * 32;
      for (std::size_t y = top; y < top + 32; ++y) p = putPlaneLine(p, darkAndMask[2 * y + plane]);
      return p;
    });
  }
}

}  // namespace

std::size_t Sprite32Writer::sizeBound(int count, const ConvertSettings& settings) {
  if (count <= 0) return 0;
  const auto sprites = static_cast<std::size_t>(count);
  if (settings.format == TargetFormat::Genlib)
    return sprites *
           spriteBound(settings, settings.sizeLines ? kGenlibSize.size() : 0, kGenlibLine);
  return kLightTitle.size() + kDarkTitle.size() + kMaskTitle.size() +
         3 * sprites *
             spriteBound(settings, settings.sizeLines ? kGraphlibSize.size() : 0, kPlaneLine);
}

void Sprite32Writer::write(const SpriteSheet& sheet, int count, const ConvertSettings& settings,
                           ConversionObserver& observer, TextSink& sink) const {
  if (count <= 0) return;
  if (settings.format == TargetFormat::Genlib)
    writeGenlib(sheet, count, settings, observer, sink);
  else
    writeGraphlib(sheet, count, settings, observer, sink);
}

}  // namespace ky
