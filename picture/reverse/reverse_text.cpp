#include "picture/reverse/reverse_text.h"

#include "engine/sprite_binary_reader.h"
#include "picture/model/picture.h"
#include "picture/reverse/sprite_bitmap_writer.h"

namespace ky {
namespace {

SpritePlanes readForBitmap(std::string_view text, const LayoutOptions& options, int threads) {
  // What is written must load again, in Ky or here.
  return readSpriteText(text, options, static_cast<std::uint64_t>(Picture::kMaxPixels),
                        ReadThreads{threads});
}

}  // namespace

void reverseText(std::string_view text, const LayoutOptions& options, TextSink& sink) {
  reverseText(text, options, 1, sink);
}

void reverseText(std::string_view text, const LayoutOptions& options, int threads, TextSink& sink) {
  writeSpriteBitmap(readForBitmap(text, options, threads), threads, sink);
}

std::string reverseText(std::string_view text, const LayoutOptions& options) {
  return spriteBitmap(readForBitmap(text, options, 1));
}

void reverseBinary(std::string_view bytes, const LayoutOptions& options, int threads,
                   TextSink& sink) {
  writeSpriteBitmap(
      readSpriteBinary(bytes, options, static_cast<std::uint64_t>(Picture::kMaxPixels)), threads,
      sink);
}

}  // namespace ky
