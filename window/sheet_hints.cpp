#include "window/sheet_hints.h"

namespace ky {

std::vector<std::string> sheetHints(int width, SpriteSize size) {
  std::vector<std::string> lines;
  const int s = edge(size);
  const std::string pixels = std::to_string(width) + (width > 1 ? " pixels" : " pixel");
  if (size == SpriteSize::Large && width <= edge(SpriteSize::Small)) {
    lines.push_back("Conseil: l'image n'a que " + pixels +
                    " de large; choisissez « Sprite 16x16 » pour des sprites entiers.");
  }
  if (width >= 2 * s) {
    lines.push_back("Conseil: l'image a la largeur de " + std::to_string(width / s) +
                    " sprites; pour les lire en grille, utilisez ky-convert --grid.");
  }
  return lines;
}

}  // namespace ky
