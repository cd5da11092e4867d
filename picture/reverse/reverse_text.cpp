#include "picture/reverse/reverse_text.h"

#include "engine/reverse/sprite_binary_reader.h"
#include "picture/model/picture.h"
#include "picture/reverse/sprite_bitmap_writer.h"

namespace ky {

SpritePlanes readTextForBitmap(std::string_view text, const LayoutOptions& options,
                               const ReadThreads& threads) {
  // What is written must load again, in Ky or here.
  return readSpriteText(text, options, static_cast<std::uint64_t>(Picture::kMaxPixels), threads);
}

void reverseText(std::string_view text, const LayoutOptions& options, TextSink& sink) {
  reverseText(text, options, 1, sink);
}

void reverseText(std::string_view text, const LayoutOptions& options, int threads, TextSink& sink) {
  writeSpriteBitmap(readTextForBitmap(text, options, ReadThreads{threads}), threads, sink);
}

std::string reverseText(std::string_view text, const LayoutOptions& options) {
  return spriteBitmap(readTextForBitmap(text, options, ReadThreads{}));
}

SpritePlanes readBinaryForBitmap(std::string_view bytes, const LayoutOptions& options,
                                 const ReadThreads& threads) {
  return readSpriteBinary(bytes, options, static_cast<std::uint64_t>(Picture::kMaxPixels), threads);
}

}  // namespace ky
