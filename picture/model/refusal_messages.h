#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_calls.h"

namespace ky {

// The French reasons both programs give when a picture cannot be read or a text cannot be written,
// kept in one place so that the window and ky-convert say the same words. None names the file:
// callers put that in front.

// A system error code in French words; never the system's English text.
std::string systemErrorText(int error);

// What to do with a picture its reader cannot make out: most often a program wrote it badly or it
// was cut, and an image editor that opens it can write it again.
inline constexpr std::string_view kSaveAgain = "enregistrez l'image de nouveau en PNG ou en BMP";

// A declared size past Picture::kMaxPixels, from any decoder.
std::string imageTooLarge(std::int64_t width, std::int64_t height);

// A pipe or device that goes on past what a stream may hold, or a file as long.
std::string inputTooLarge(std::size_t maxBytes);

// A picture of the named format ("PNG") that its reader cannot make out, why, and what to do.
std::string unreadableImage(std::string_view format, std::string_view reason,
                            std::string_view advice = kSaveAgain);

// A reason of a damaged picture, already naming its format, with what to do.
std::string damagedImage(std::string_view reason);

// A pixel whose palette index is past the palette's colours.
std::string paletteIndexOutside(unsigned long index, std::size_t colours);

// A name that is not a regular file (a pipe, a device, a socket).
std::string notRegularFile(platform::FileType type);

inline constexpr std::string_view kFileChanged =
    "le fichier a changé pendant la lecture; relancez une fois son écriture finie";

inline constexpr std::string_view kNoMemoryForPicture =
    "mémoire insuffisante pour lire l'image; fermez d'autres programmes ou découpez la planche";

}  // namespace ky
