#pragma once

#include <array>
#include <cstdint>

#include "engine/shades.h"
#include "picture/model/picture.h"

namespace ky {

// Colours 0xAARRGGBB to palette entries in order of first appearance: alpha 0 is entry 0, each
// shade the entry of its class, the n-th other colour Picture::otherEntry(n); past a full palette
// every new colour folds into the last entry. Sprite sheets hold long runs of one colour, so the
// last colour is remembered and the table is only consulted when the colour changes.
class ColourInterner {
 public:
  static constexpr int kOthers = Picture::kPaletteSize - 5;  // entries that are no shade nor 0

  ColourInterner();

  std::uint8_t intern(std::uint32_t argb) {
    if (argb == lastArgb_) return lastIndex_;
    // Sprites switch between a handful of colours: their first probe finds them.
    const unsigned slot = slotOf(argb);
    if (keys_[slot] == argb) {
      lastArgb_ = argb;
      lastIndex_ = indices_[slot];
      return lastIndex_;
    }
    return internSlow(argb);
  }

  // The other colours met so far, in order: colour n has entry Picture::otherEntry(n).
  int otherCount() const { return otherCount_; }
  std::uint32_t other(int n) const { return others_[static_cast<std::size_t>(n)]; }
  // Whether a colour came past a full palette (and was folded into the last entry).
  bool overflowed() const { return overflowed_; }

 private:
  static constexpr int kSlots = 2 * Picture::kPaletteSize;  // load at most one half
  static constexpr std::uint32_t kEmpty = 0;                // alpha 0 never reaches the table

  std::uint8_t internSlow(std::uint32_t argb);
  void insert(std::uint32_t argb, std::uint8_t index);
  static unsigned slotOf(std::uint32_t argb) { return (argb * 0x9E3779B1u) >> 23; }

  std::uint32_t lastArgb_ = 0;
  std::uint8_t lastIndex_ = 0;
  int otherCount_ = 0;
  bool overflowed_ = false;
  std::array<std::uint32_t, kSlots> keys_{};
  std::array<std::uint8_t, kSlots> indices_{};
  std::array<std::uint32_t, kOthers> others_{};
};

}  // namespace ky
