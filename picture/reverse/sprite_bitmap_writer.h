#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/parallel/task_pool.h"
#include "engine/reverse/sprite_text_reader.h"
#include "engine/shade_set.h"
#include "engine/shades.h"
#include "engine/text_sink.h"

namespace ky {

// The palette of the bitmaps Ky writes: the four shades from light to dark, then the
// transparent colour, as 0xRRGGBB.
inline constexpr std::uint32_t kSpriteBitmapPalette[] = {
    kShades[0].argb & 0xFFFFFF, kShades[1].argb & 0xFFFFFF, kShades[2].argb & 0xFFFFFF,
    kShades[3].argb & 0xFFFFFF, 0xFF00FF};

// The same palette with the user's four colours (--shades), the transparent one magenta unless
// one of theirs is in reach of it (within kMaxSnap on every channel), then the first of cyan,
// yellow, red, green, blue none of them is.
std::array<std::uint32_t, 5> spriteBitmapPalette(const ShadeSet& shades);

// The size in bytes of the bitmap of these sprites.
std::size_t spriteBitmapSize(const SpritePlanes& sprites);

// The sprites as a Windows bitmap, stacked top to bottom, as wide as they are (16 or 32 pixels):
// 8 bits a pixel, the palette above, rows stored bottom-up. Handed to sink in pieces.
void writeSpriteBitmap(const SpritePlanes& sprites, TextSink& sink);
// The same bytes, bands of rows made on up to `threads` threads, handed to sink in order.
void writeSpriteBitmap(const SpritePlanes& sprites, int threads, TextSink& sink,
                       const ShadeSet& shades = {}, TaskPool* pool = nullptr);
// The same bytes in one buffer.
std::string spriteBitmap(const SpritePlanes& sprites);

// The sprites as a grid `columns` sprites wide, left to right then top to bottom, the cells past
// the last sprite transparent: the sheet --grid reads back. One column is the bitmap above.
// Its width and height in pixels.
std::int64_t spriteGridPixels(const SpritePlanes& sprites, int columns);
// The threads are pool's when there is one.
void writeSpriteGrid(const SpritePlanes& sprites, int columns, int threads, TextSink& sink,
                     const ShadeSet& shades = {}, TaskPool* pool = nullptr);

}  // namespace ky
