#include "cli/colour_options.h"

#include <variant>

#include "cli/shade_palette.h"
#include "cli/sheet_options.h"
#include "engine/quoting.h"

namespace ky {
std::optional<std::string> applyColourOption(ColourOptions& options, ColourOption which,
                                             std::string_view name, std::string_view value) {
  switch (which) {
    case ColourOption::Shades: {
      auto shades = parseShades(value);
      if (auto* error = std::get_if<std::string>(&shades)) return std::string(name) + ": " + *error;
      options.matching.shades = std::get<ShadeSet>(shades);
      return std::nullopt;
    }
    case ColourOption::Snap:
      return wholeNumber(name, value, kMaxSnap, options.matching.snap);
    case ColourOption::Preview:
      if (value.empty()) return std::string(name) + ": nom de fichier vide";
      options.preview = std::string(value);
      return std::nullopt;
    case ColourOption::PreviewScale: {
      int scale = 0;
      if (auto error = wholeNumber(name, value, kMaxPreviewScale, scale)) return error;
      options.previewScale = scale;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::string> checkColourOptions(const ColourOptions& options, bool colourTable,
                                              const std::optional<std::string>& output) {
  if (options.previewScale && !options.preview)
    return "--preview-scale ne s'applique qu'avec --preview";
  if (!options.preview) return std::nullopt;
  if (colourTable) return "--preview ne s'applique pas avec --colours, qui ne convertit rien";
  if (*options.preview == "-")
    return "--preview écrit l'image dans un fichier, la sortie standard reçoit le texte: "
           "indiquez un nom de fichier";
  if (options.preview == output)
    return "--preview et -o nomment le même fichier " + quoted(*output) +
           ": l'aperçu et le texte y prendraient la place l'un de l'autre";
  return std::nullopt;
}

}  // namespace ky
