#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "picture/model/picture.h"

namespace ky {

// The window's picture reading: the shared reader with Qt's image readers for formats other than
// bitmaps. Throws PictureError naming the reason.
Picture loadPicture(std::span<const std::uint8_t> bytes);

// Reads the file and decodes it; I/O errors are PictureErrors too, in the same words as
// ky-convert's ("fichier ou dossier introuvable", "c'est un dossier", ...). Only regular files
// are opened: a pipe, a device or a socket is refused at once.
Picture loadPictureFile(const std::filesystem::path& path);

}  // namespace ky
