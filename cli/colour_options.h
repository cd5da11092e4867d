#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "picture/colours/colour_kind.h"

namespace ky {

// How ky-convert reads the colours of a sheet and shows what it read: --shades, --snap,
// --preview and --preview-scale.
struct ColourOptions {
  ColourMatching matching;             // Ky's own exact grays unless --shades or --snap
  std::optional<std::string> preview;  // the PNG of the sprites as read
  std::optional<int> previewScale;     // its pixels a sprite pixel, across and down
};

enum class ColourOption { Shades, Snap, Preview, PreviewScale };

// Applies one of them (`name` as written). The words of a usage error when the value is wrong.
std::optional<std::string> applyColourOption(ColourOptions& options, ColourOption which,
                                             std::string_view name, std::string_view value);

// The words of a usage error for options that do not fit together; none when they do.
// colourTable: --colours; output: -o's file, if any.
std::optional<std::string> checkColourOptions(const ColourOptions& options, bool colourTable,
                                              const std::optional<std::string>& output);

inline constexpr int kDefaultPreviewScale = 4;
inline constexpr int kMaxPreviewScale = 16;

}  // namespace ky
