#pragma once

#include <cstdint>

#include "picture/model/colour_interner.h"
#include "picture/model/picture.h"

namespace ky {

// Fills a Picture row by row for a decoder, interning colours into the palette as they come.
class PictureBuilder {
 public:
  // How the pixels start: entry 0 (no colour), or unset for a decoder that writes every one of
  // them (the buffer is then first touched where it is written, by whichever thread writes it).
  enum class Start { NoColour, Unset };

  // The caller has checked the size against Picture::kMaxPixels. Only the first `columns` columns
  // are kept.
  PictureBuilder(int width, int height, Start start = Start::NoColour,
                 int columns = Picture::kKeptColumns);

  int width() const { return picture_.width_; }
  int height() const { return picture_.height_; }
  // The columns a decoder writes (Picture::keptWidth()); it may skip the rest of each row.
  int keptWidth() const { return picture_.kept_; }
  std::uint8_t* row(int y) {
    return picture_.pixels_.data() +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.kept_);
  }

  // Once the palette has overflowed (nullptr before): row y of the exact colours. From then on a
  // decoder writes there the colour of every pixel it gives the last entry (writing the whole row
  // is fine); finish() fills in the pixels whose index tells their colour, whenever and in
  // whatever order they were written.
  std::uint32_t* exactRow(int y) {
    if (exact_ == nullptr) return nullptr;
    return exact_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.kept_);
  }

  // The palette index of a colour 0xAARRGGBB (see ColourInterner). Past a full palette exact
  // colours start (exactRow()). Throws std::bad_alloc when they do not fit in memory.
  std::uint8_t intern(std::uint32_t argb) {
    const std::uint8_t index = colours_.intern(argb);
    if (exact_ == nullptr && colours_.overflowed()) startExact();
    return index;
  }

  // The colours interned so far; adoptColours() replaces them with colours interned elsewhere
  // (rows decoded in bands), which must not have overflowed.
  const ColourInterner& colours() const { return colours_; }
  void adoptColours(const ColourInterner& colours) { colours_ = colours; }

  Picture finish() &&;

  // The fixed entries 0..4 of every picture.
  static void initPalette(Picture& picture);
  // What Picture::point() gives for a colour 0xAARRGGBB.
  static std::int32_t engineValue(std::uint32_t argb) {
    if ((argb >> 24) != 0xFF) return Picture::kTranslucent;
    // QRgb keeps red high; the engine wants it low.
    return static_cast<std::int32_t>(((argb >> 16) & 0xFF) | (argb & 0xFF00) |
                                     ((argb & 0xFF) << 16));
  }

 private:
  void startExact();

  Picture picture_;
  ColourInterner colours_;
  std::uint32_t* exact_ = nullptr;  // picture_.exact_, one load for a decoder's check at each row
};

}  // namespace ky
