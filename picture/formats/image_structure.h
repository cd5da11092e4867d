#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ky {

// The name of a lossy format the bytes are in ("JPEG", "WebP"), found by content, or nullptr.
// Such a picture cannot carry four exact colours: Ky refuses it rather than convert its noise.
const char* lossyFormat(std::span<const std::uint8_t> bytes);

// Before Qt looks at them: a PNG or GIF (found by content) must be whole and undamaged, so that
// libpng has nothing to report and Qt's GIF reader does not fill in what a cut file lacks. Other
// bytes pass. Throws PictureError naming the reason in French.
void checkContainer(std::span<const std::uint8_t> bytes);

// Before Qt allocates for the picture: a Netpbm, XBM or XPM file (as Qt names the format, lower
// case) must hold the data width × height pixels need. Other formats pass. Throws PictureError.
void checkDeclaredData(std::span<const std::uint8_t> bytes, std::string_view format,
                       std::int64_t width, std::int64_t height);

}  // namespace ky
