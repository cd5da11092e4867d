#include "picture/reverse/reverse_text.h"

#include <algorithm>
#include <span>
#include <string>

#include "engine/reverse/sprite_binary_reader.h"
#include "engine/reverse/sprite_text_error.h"
#include "picture/formats/picture_format.h"
#include "picture/model/picture.h"
#include "picture/reverse/sprite_bitmap_writer.h"

namespace ky {
namespace {

// A picture given where a text is expected, known by its magic and by a control byte near the
// start that no text has (a text that merely starts with "BM" is read as a text).
void refusePicture(std::string_view text) {
  const std::string_view start = text.substr(0, 32);
  const bool binary = std::any_of(start.begin(), start.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && std::string_view("\t\n\v\f\r").find(c) == std::string_view::npos) ||
           byte == 0x7F;
  });
  if (!binary) return;
  const FormatFound found =
      findFormat(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (found.name.empty()) return;
  throw SpriteTextError(
      1, "c'est une image " + std::string(found.name) + ", pas un texte: enlevez --reverse");
}

}  // namespace

SpritePlanes readTextForBitmap(std::string_view text, const LayoutOptions& options,
                               const ReadThreads& threads) {
  refusePicture(text);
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
