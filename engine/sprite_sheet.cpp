#include "engine/sprite_sheet.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace ky {

int countSprites(const PixelSource& source, SpriteSize size) {
  const int s = edge(size);
  // The probes below (at x = 0) end at the first multiple of s at or past the height.
  if (source.outsideOnlyPastEdges()) {
    const int height = source.width() > 0 ? source.height() : 0;
    return std::max(1, height / s + (height % s != 0 ? 1 : 0));
  }
  int y = 0;
  std::int32_t last = 0;
  // Probing rather than dividing the height: black (0) at a probe row still counts as inside.
  // The overflow stop only matters for a source that never answers -1.
  while (last > -1 && y <= INT_MAX - s) {
    y += s;
    last = source.point(0, y);
  }
  return y / s;
}

ValidationReport validateSheet(const PixelSource& source, SpriteSize size, int count) {
  const int s = edge(size);
  const char* sizeText = s == 32 ? "32" : "16";
  ValidationReport report;
  // Each warning is two lines in the window's text, one in the list.
  const auto warn = [&report](std::string_view before, const std::string& after) {
    report.text.append(before).append("\r\n").append(after);
    report.warnings.push_back(std::string(before) + " " + after);
    report.warning = true;
  };
  if (source.width() > s)
    warn("Attention: la largeur de l'image", "n'est pas " + std::string(sizeText) + " pixels.");
  if (static_cast<std::int64_t>(source.height()) - static_cast<std::int64_t>(count) * s != 0) {
    // The two line breaks come first even without a width warning.
    report.text += "\r\n\r\n";
    warn("Attention: la hauteur de l'image",
         "n'est pas un multiple de " + std::string(sizeText) + " pixels.");
  }
  if (!report.warning) report.text = "Image valide.";
  return report;
}

}  // namespace ky
