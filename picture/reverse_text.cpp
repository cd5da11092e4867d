#include "reverse_text.h"

#include "picture.h"
#include "sprite_bitmap_writer.h"

namespace ky {
namespace {

SpritePlanes readForBitmap(std::string_view text, const LayoutOptions& options) {
  // What is written must load again, in Ky or here.
  return readSpriteText(text, options, static_cast<std::uint64_t>(Picture::kMaxPixels));
}

}  // namespace

void reverseText(std::string_view text, const LayoutOptions& options, TextSink& sink) {
  writeSpriteBitmap(readForBitmap(text, options), sink);
}

std::string reverseText(std::string_view text, const LayoutOptions& options) {
  return spriteBitmap(readForBitmap(text, options));
}

}  // namespace ky
