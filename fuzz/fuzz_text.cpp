// libFuzzer target: any bytes through the assembler text reader under every layout option. What it
// accepts must come back the same through the writers and through the bitmap: the writers' text
// of the planes reads back to the same pixels, and the bitmap decodes to them. Read in parts of a
// few bytes, it gives the same rows or none.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/conversion.h"
#include "engine/reverse/sprite_text_reader.h"
#include "fuzz/fuzz_checks.h"
#include "picture/formats/bmp_decoder.h"
#include "picture/reverse/sprite_bitmap_writer.h"

namespace {

using ky::fuzz::check;
using ky::fuzz::kMaxPixels;
using ky::fuzz::samePixels;
using ky::fuzz::settingsFor;

void roundTrip(const ky::SpritePlanes& planes) {
  check(planes.count() >= 1 && planes.height() == planes.count() * planes.edge());
  ky::ConversionObserver quiet;
  const std::string text =
      ky::convertSheet(planes, planes.count(), settingsFor(planes.layout()), quiet);
  const ky::SpritePlanes again = ky::readSpriteText(text, {});
  check(again.layout() == planes.layout());
  check(samePixels(planes, again));

  const std::string bitmap = ky::spriteBitmap(planes);
  const ky::Picture picture =
      ky::decodeBmp(std::span(reinterpret_cast<const std::uint8_t*>(bitmap.data()), bitmap.size()));
  check(samePixels(planes, picture));
}

bool sameRows(const ky::SpritePlanes& a, const ky::SpritePlanes& b) {
  if (a.layout() != b.layout() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y) {
    const ky::RowBits& r = a.row(y);
    const ky::RowBits& s = b.row(y);
    if (r.size != s.size || r.mask != s.mask || r.dark != s.dark || r.light != s.light)
      return false;
  }
  return true;
}

// The read in parts, on this thread: never planes other than those of the whole read, nor planes
// where it refuses.
void readInParts(std::string_view text, const ky::LayoutOptions& options,
                 const std::optional<ky::SpritePlanes>& whole) {
  for (const std::size_t bytes : {std::size_t{1}, std::size_t{37}}) {
    std::optional<ky::SpritePlanes> parts;
    try {
      parts = ky::readSpriteTextInParts(text, options, kMaxPixels, {1, bytes});
    } catch (const ky::SpriteTextError&) {
      continue;
    }
    check(!parts || (whole && sameRows(*whole, *parts)));
  }
}

void read(std::string_view text, const ky::LayoutOptions& options) {
  std::optional<ky::SpritePlanes> whole;
  try {
    whole = ky::readSpriteText(text, options, kMaxPixels);
    roundTrip(*whole);
  } catch (const ky::SpriteTextError& e) {
    check(e.line() >= 1 && std::string_view(e.what()).size() > 0);
  }
  readInParts(text, options, whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using ky::SpriteSize;
  using ky::TargetFormat;
  read(text, {});
  read(text, {SpriteSize::Small, std::nullopt, std::nullopt});
  read(text, {SpriteSize::Large, std::nullopt, std::nullopt});
  read(text, {std::nullopt, std::nullopt, false});
  read(text, {std::nullopt, std::nullopt, true});
  read(text, {std::nullopt, TargetFormat::Graphlib, std::nullopt});
  read(text, {std::nullopt, TargetFormat::Genlib, std::nullopt});
  return 0;
}
