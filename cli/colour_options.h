#pragma once

#include <optional>
#include <string>

#include "picture/colours/colour_kind.h"

namespace ky {

// How ky-convert reads the colours of a sheet and shows what it read: --shades, --snap,
// --preview and --preview-scale.
struct ColourOptions {
  ColourMatching matching;             // Ky's own exact grays unless --shades or --snap
  std::optional<std::string> preview;  // the PNG of the sprites as read
  std::optional<int> previewScale;     // its pixels a sprite pixel, across and down
};

inline constexpr int kDefaultPreviewScale = 4;
inline constexpr int kMaxPreviewScale = 16;

}  // namespace ky
