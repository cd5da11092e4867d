// libFuzzer target: any bytes through the raw binary reader under every layout option. Refusals
// are one line; what it accepts comes back the same through --binary and through the default
// text, and where the bytes hold no mask plane (whose transparent pixels drop their other bits)
// --binary writes exactly the bytes read, with or without size words.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/conversion.h"
#include "engine/reverse/sprite_binary_reader.h"
#include "engine/reverse/sprite_text_reader.h"
#include "fuzz/fuzz_checks.h"

namespace {

using ky::fuzz::check;
using ky::fuzz::kMaxPixels;
using ky::fuzz::samePixels;
using ky::fuzz::settingsFor;

std::string binaryOf(const ky::SpritePlanes& planes, bool sizeLines) {
  ky::ConvertSettings settings = settingsFor(planes.layout());
  settings.notation.kind = ky::OutputKind::Binary;
  settings.sizeLines = sizeLines;
  ky::ConversionObserver quiet;
  return ky::convertSheet(planes, planes.count(), settings, quiet);
}

void read(std::string_view bytes, const ky::LayoutOptions& options) {
  try {
    const ky::SpritePlanes planes = ky::readSpriteBinary(bytes, options, kMaxPixels);
    check(planes.count() >= 1 && planes.height() == planes.count() * planes.edge());
    check(static_cast<std::uint64_t>(planes.height()) * static_cast<std::uint64_t>(planes.edge()) <=
          kMaxPixels);

    const ky::SpritePlanes again =
        ky::readSpriteBinary(binaryOf(planes, true), options, kMaxPixels);
    check(again.layout() == planes.layout() && samePixels(planes, again));
    const ky::TextLayout layout = planes.layout();
    if (layout == ky::TextLayout::Sprite16Unmasked || layout == ky::TextLayout::Genlib)
      check(binaryOf(planes, false) == bytes || binaryOf(planes, true) == bytes);

    ky::ConversionObserver quiet;
    const std::string text =
        ky::convertSheet(planes, planes.count(), settingsFor(planes.layout()), quiet);
    const ky::SpritePlanes fromText = ky::readSpriteText(text, {});
    check(fromText.layout() == planes.layout() && samePixels(planes, fromText));
  } catch (const ky::SpriteBinaryError& e) {
    const std::string_view reason = e.what();
    check(!reason.empty() && reason.find('\n') == std::string_view::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  using ky::SpriteSize;
  using ky::TargetFormat;
  read(bytes, {});
  read(bytes, {SpriteSize::Small, std::nullopt, std::nullopt});
  read(bytes, {SpriteSize::Small, std::nullopt, true});
  read(bytes, {SpriteSize::Large, std::nullopt, std::nullopt});
  read(bytes, {SpriteSize::Large, TargetFormat::Genlib, std::nullopt});
  read(bytes, {std::nullopt, TargetFormat::Genlib, std::nullopt});
  read(bytes, {std::nullopt, TargetFormat::Graphlib, true});
  return 0;
}
