#include "engine/sprite_sheet.h"

#include <climits>
#include <cstdint>

namespace ky {

int countSprites(const PixelSource& source, SpriteSize size) {
  const int s = edge(size);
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
  if (source.width() > s) {
    report.text += "Attention: la largeur de l'image\r\nn'est pas ";
    report.text += sizeText;
    report.text += " pixels.";
    report.warning = true;
  }
  if (static_cast<std::int64_t>(source.height()) - static_cast<std::int64_t>(count) * s != 0) {
    // The two line breaks come first even without a width warning.
    report.text += "\r\n\r\nAttention: la hauteur de l'image\r\nn'est pas un multiple de ";
    report.text += sizeText;
    report.text += " pixels.";
    report.warning = true;
  }
  if (!report.warning) report.text = "Image valide.";
  return report;
}

}  // namespace ky
