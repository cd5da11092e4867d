#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/shades.h"

namespace ky {

// The four colours a sheet draws its visible pixels in, as 0xRRGGBB in kShades' order (white,
// light gray, dark gray, black): Ky's own grays unless the user gives theirs (--shades). The
// classes and plane bits stay those of kShades; only the colours that stand for them change.
struct ShadeSet {
  std::array<std::uint32_t, 4> rgb = {kShades[0].argb & 0xFFFFFF, kShades[1].argb & 0xFFFFFF,
                                      kShades[2].argb & 0xFFFFFF, kShades[3].argb & 0xFFFFFF};

  bool isStandard() const { return *this == ShadeSet{}; }
  std::uint32_t rgbOf(PixelClass c) const { return rgb[shadeIndex(c)]; }
  bool holds(std::uint32_t colour) const {
    for (const std::uint32_t s : rgb)
      if (s == colour) return true;
    return false;
  }

  // A visible class's place in kShades; Transparent gives black's.
  static constexpr std::size_t shadeIndex(PixelClass c) {
    for (std::size_t i = 0; i < kShades.size(); ++i)
      if (kShades[i].pixelClass == c) return i;
    return kShades.size() - 1;
  }

  friend bool operator==(const ShadeSet&, const ShadeSet&) = default;
};

// What orders a palette from light to dark: the luma of ITU-R BT.601 in thousandths,
// 299·R + 587·G + 114·B, exact in integers so that "equal" means equal (0 to 255,000).
constexpr int lightness(std::uint32_t rgb) {
  const auto channel = [rgb](int shift) { return static_cast<int>((rgb >> shift) & 0xFF); };
  return 299 * channel(16) + 587 * channel(8) + 114 * channel(0);
}

}  // namespace ky
