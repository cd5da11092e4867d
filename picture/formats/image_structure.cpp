#include "picture/formats/image_structure.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "picture/formats/gif_structure.h"
#include "picture/formats/little_endian.h"
#include "picture/formats/png_structure.h"
#include "picture/model/picture_error.h"
#include "picture/model/refusal_messages.h"

namespace ky {
namespace {

using Bytes = std::span<const std::uint8_t>;

bool startsWith(Bytes b, std::size_t at, std::string_view text) {
  return b.size() >= at + text.size() &&
         std::equal(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char t, std::uint8_t c) { return static_cast<std::uint8_t>(t) == c; });
}

// A WebP is lossy when it holds a "VP8 " image chunk ("VP8L" is its lossless kind).
bool lossyWebp(Bytes b) {
  if (!startsWith(b, 0, "RIFF") || !startsWith(b, 8, "WEBP")) return false;
  for (std::size_t at = 12; at < b.size() && b.size() - at >= 8;) {
    if (startsWith(b, at, "VP8 ")) return true;
    const std::size_t length = le32(&b[at + 4]);
    at += 8 + length + (length & 1);
  }
  return false;
}

[[noreturn]] void cut(std::string_view format) {
  std::string name(format);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  throw PictureError(unreadableImage(name, "fichier tronqué"));
}

// Netpbm: the header's fields, then the samples; binary kinds have an exact size, plain ones at
// least a character a sample (P1 needs no separators) or two (a digit and a separator).
void checkNetpbm(Bytes b, std::string_view format, std::uint64_t width, std::uint64_t height) {
  if (b.size() < 2 || b[0] != 'P' || b[1] < '1' || b[1] > '6') return;
  const int kind = b[1] - '0';
  const int fields = kind == 1 || kind == 4 ? 2 : 3;
  std::size_t pos = 2;
  std::uint64_t maxval = 1;
  for (int field = 0; field < fields; ++field) {
    for (;;) {
      while (pos < b.size() && std::isspace(b[pos]) != 0) ++pos;
      if (pos >= b.size() || b[pos] != '#') break;
      while (pos < b.size() && b[pos] != '\n') ++pos;
    }
    std::uint64_t value = 0;
    while (pos < b.size() && std::isdigit(b[pos]) != 0 && value < (1u << 30))
      value = value * 10 + (b[pos++] - '0');
    if (field == 2) maxval = value;
  }
  ++pos;  // the one whitespace before the samples
  const std::uint64_t channels = kind == 3 || kind == 6 ? 3 : 1;
  const std::uint64_t samples = width * height * channels;
  std::uint64_t needed = 0;
  if (kind == 4)
    needed = (width + 7) / 8 * height;
  else if (kind >= 5)
    needed = samples * (maxval > 255 ? 2 : 1);
  else
    needed = kind == 1 ? samples : 2 * samples - 1;
  if (pos > b.size() || b.size() - pos < needed) cut(format);
}

// XBM: C text whose array must hold a byte for every eight pixels of each row, then close.
void checkXbm(Bytes b, std::string_view format, std::uint64_t width, std::uint64_t height) {
  const auto open = std::find(b.begin(), b.end(), '{');
  const auto close = std::find(open, b.end(), '}');
  if (close == b.end()) cut(format);
  std::uint64_t values = 0;
  for (auto p = open; p + 1 < close; ++p)
    if (*p == '0' && (p[1] == 'x' || p[1] == 'X')) ++values;
  if (values < (width + 7) / 8 * height) cut(format);
}

}  // namespace

const char* lossyFormat(Bytes bytes) {
  if (startsWith(bytes, 0, "\xFF\xD8\xFF")) return "JPEG";
  if (lossyWebp(bytes)) return "WebP";
  return nullptr;
}

void checkContainer(Bytes bytes) {
  if (startsWith(bytes, 0, "\x89PNG\r\n\x1A\n")) checkPngStructure(bytes);
  if (startsWith(bytes, 0, "GIF87a") || startsWith(bytes, 0, "GIF89a")) checkGifStructure(bytes);
}

void checkDeclaredData(Bytes bytes, std::string_view format, std::int64_t width,
                       std::int64_t height) {
  const auto w = static_cast<std::uint64_t>(std::max<std::int64_t>(width, 0));
  const auto h = static_cast<std::uint64_t>(std::max<std::int64_t>(height, 0));
  if (format == "pbm" || format == "pgm" || format == "ppm") {
    checkNetpbm(bytes, format, w, h);
  } else if (format == "xbm") {
    checkXbm(bytes, format, w, h);
  } else if (format == "xpm" && bytes.size() < w * h) {
    cut(format);  // a character at least for every pixel
  }
}

}  // namespace ky
