#include "window/help_texts.h"

#include <array>
#include <string>
#include <string_view>

#include "window/credits.h"

namespace ky {
namespace {

template <std::size_t N>
QString join(const std::array<std::string_view, N>& lines, bool finalBreak) {
  std::string text;
  for (std::size_t i = 0; i < N; ++i) {
    text += lines[i];
    if (finalBreak || i + 1 < N) text += "\r\n";
  }
  return QString::fromStdString(text);
}

// Each line is followed by CR LF, the last one too.
QString help32(std::string_view credit, std::string_view contact, std::string_view web) {
  const std::array<std::string_view, 56> lines = {
      "",
      "  *********  Di32v32  *********",
      "",
      credit,
      contact,
      web,
      "",
      " Convertisseur de sprites 32*32",
      "   masqués (ou non) en gray4",
      "    Pour Genlib ou Graphlib",
      "",
      "Il permet de créer des sprites",
      "utilisables dans une source asm.",
      "",
      " *** Comment créer un sprite ***",
      "",
      "Il faut d'abord créer l'image",
      "bitmap (.bmp) correspondante.",
      "Sa largeur doit être 32 pixels",
      "et sa hauteur un multiple de 32.",
      "",
      "Il est possible de créer un",
      "nombre quelconque de sprites",
      "32*32 empilés les uns au dessus",
      "des autres, pourvu de ne pas",
      "laisser de vides entre eux.",
      "",
      "Le blanc sera reconnu comme blanc",
      "masqué, le gris 192 comme gris",
      "clair et le gris 128 comme gris",
      "foncé, le noir comme noir.",
      "Toutes les autres couleurs seront",
      "transparentes.",
      "",
      "Enregistrer le sprite avec une",
      "extension .bmp, puis cliquer sur",
      "le bouton 'Ouvrir'. Sélectionner",
      "le fichier .bmp et valider.",
      "",
      "Le champ 'nom général' correspond",
      "au nom du sprite. Il précèdera",
      "les données avec l'index du",
      "sprite.",
      "Le 'commentaire' sera rajouté",
      "juste avant les données.",
      "Si le fichier contient plusieurs",
      "sprites, il est posssible de les",
      "nommer indépendemment dans le",
      "champ 'nom par sprite'.",
      "Pour créer le sprite, cliquer sur",
      "'Créer'. Les données en asm",
      "s'affichent alors dans le champ",
      "principal. Il est alors possible",
      "de les copier/coller dans une",
      "source asm.",
      "",
  };
  return join(lines, true);
}

// Lines separated by CR LF, none after the last.
QString help16(std::string_view credit, std::string_view contact, std::string_view web) {
  const std::array<std::string_view, 73> lines = {
      "",
      "  *********  Ve16v16  *********",
      "",
      credit,
      contact,
      web,
      "",
      " Convertisseur de sprites 16*16",
      "   masqués (ou non) en gray4.",
      "",
      "Il permet de créer des sprites",
      "utilisables dans une source asm.",
      "",
      " *** Comment créer un sprite ***",
      "",
      "Il faut d'abord créer l'image",
      "bitmap (.bmp) correspondante.",
      "Sa largeur doit être 16 pixels",
      "et sa hauteur un multiple de 16.",
      "",
      "Il est possible de créer un",
      "nombre quelconque de sprites",
      "16*16 empilés les uns au dessus",
      "des autres, pourvu de ne pas",
      "laisser de vides entre eux.",
      "",
      "Le blanc sera reconnu comme blanc",
      "masqué, le gris 192 comme gris",
      "clair et le gris 128 comme gris",
      "foncé, le noir comme noir.",
      "Toutes les autres couleurs seront",
      "transparentes.",
      "",
      "Enregistrer le sprite avec une",
      "extension .bmp, puis cliquer sur",
      "le bouton 'Ouvrir'. Sélectionner",
      "le fichier .bmp et valider.",
      "",
      "Le champ 'nom général' correspond",
      "au nom du sprite. Il précèdera",
      "les données avec l'index du",
      "sprite.",
      "Le 'commentaire' sera rajouté",
      "juste avant les données.",
      "Si le fichier contient plusieurs",
      "sprites, il est posssible de les",
      "nommer indépendemment dans le",
      "champ 'nom par sprite'.",
      "Pour créer le sprite, cliquer sur",
      "'Créer'. Les données en asm",
      "s'affichent alors dans le champ",
      "principal. Il est alors possible",
      "de les copier/coller dans une",
      "source asm.",
      "",
      " ****  Format des sprites  ****",
      "",
      "Le format est le suivant:",
      "",
      " Pour un sprite masqué:",
      " dc.w mask,g_foncé,g_clair",
      "",
      " Pour un sprite non masqué:",
      " dc.w g_foncé,g_clair",
      "",
      "pour une ligne du sprite.",
      "",
      "NB: le format non masqué est",
      "celui utilisé par Genlib, site:",
      credits::kGenlibSite,
      "",
      "L'autre est celui que",
      "j'utilise pour moi-même...",
  };
  return join(lines, false);
}

}  // namespace

QString helpText(SpriteSize size) {
  const std::string credit = std::string("  Par ") + credits::kAuthor;
  const std::string contact = std::string("    mailto: ") + credits::kContact;
  const std::string web = std::string("    ") + credits::kWebSite;
  return size == SpriteSize::Large ? help32(credit, contact, web) : help16(credit, contact, web);
}

}  // namespace ky
