#pragma once

namespace ky {

// The sprite edge S. It follows the window's mode, never the picture.
enum class SpriteSize { Small = 16, Large = 32 };

constexpr int edge(SpriteSize size) {
  return static_cast<int>(size);
}

}  // namespace ky
