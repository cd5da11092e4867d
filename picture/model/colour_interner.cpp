#include "picture/model/colour_interner.h"

namespace ky {

ColourInterner::ColourInterner() {
  // A shade's entry is its class.
  for (const Shade& shade : kShades)
    insert(shade.argb, static_cast<std::uint8_t>(shade.pixelClass));
}

void ColourInterner::insert(std::uint32_t argb, std::uint8_t index) {
  unsigned slot = slotOf(argb);
  while (keys_[slot] != kEmpty) slot = (slot + 1) % kSlots;
  keys_[slot] = argb;
  indices_[slot] = index;
}

std::uint8_t ColourInterner::internSlow(std::uint32_t argb) {
  std::uint8_t index = 0;
  if ((argb >> 24) != 0) {
    unsigned slot = slotOf(argb);
    while (keys_[slot] != kEmpty && keys_[slot] != argb) slot = (slot + 1) % kSlots;
    if (keys_[slot] == argb) {
      index = indices_[slot];
    } else if (otherCount_ < kOthers) {
      index = static_cast<std::uint8_t>(Picture::otherEntry(otherCount_));
      others_[static_cast<std::size_t>(otherCount_++)] = argb;
      keys_[slot] = argb;
      indices_[slot] = index;
    } else {
      // Not inserted: the table stays at most half full, so folded colours still probe briefly.
      index = Picture::kPaletteSize - 1;
      overflowed_ = true;
    }
  }
  lastArgb_ = argb;
  lastIndex_ = index;
  return index;
}

}  // namespace ky
