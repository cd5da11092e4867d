#pragma once

#include <string>
#include <string_view>

#include "engine/reverse/sprite_text_reader.h"
#include "engine/text_sink.h"

namespace ky {

// From assembler text back to a picture: reads the text in one of Ky's layouts (the options fix
// what they say) and writes the bitmap of its sprites. A text larger than the pictures Ky reads
// is refused. Throws SpriteTextError before anything reaches sink.
void reverseText(std::string_view text, const LayoutOptions& options, TextSink& sink);
// The same on up to `threads` threads (the read and the bitmap), where they pay.
void reverseText(std::string_view text, const LayoutOptions& options, int threads, TextSink& sink);
// The same bitmap in one buffer.
std::string reverseText(std::string_view text, const LayoutOptions& options);

// The read alone, on threads as ReadThreads says, for a caller that checks its input in between:
// writeSpriteBitmap then makes the bitmap.
SpritePlanes readTextForBitmap(std::string_view text, const LayoutOptions& options,
                               const ReadThreads& threads);

// From --binary's raw bytes back to a picture: the options must fix the layout (see
// readSpriteBinary). Throws SpriteBinaryError. The read alone, on threads, as readTextForBitmap.
SpritePlanes readBinaryForBitmap(std::string_view bytes, const LayoutOptions& options,
                                 const ReadThreads& threads = {});

}  // namespace ky
