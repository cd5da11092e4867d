#pragma once

// What the fuzz targets check of the planes a reader accepts.

#include "engine/convert_settings.h"
#include "engine/pixel_source.h"
#include "engine/reverse/sprite_text_reader.h"

namespace ky::fuzz {

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

// A reader's limit on the pixels of what it reads: room for the fuzzer's inputs, not for more.
inline constexpr std::uint64_t kMaxPixels = 1 << 20;

// The settings that write a layout back, with a name, a comment and size lines.
inline ConvertSettings settingsFor(TextLayout layout) {
  ConvertSettings settings;
  settings.size = layoutSize(layout);
  settings.masked = layout == TextLayout::Sprite16Masked;
  settings.format = layout == TextLayout::Genlib ? TargetFormat::Genlib : TargetFormat::Graphlib;
  settings.sizeLines = true;
  settings.generalName = "s";
  settings.comment = "c";
  return settings;
}

inline bool samePixels(const PixelSource& a, const PixelSource& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.point(x, y) != b.point(x, y)) return false;
  return true;
}

}  // namespace ky::fuzz
