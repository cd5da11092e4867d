/*
 * Reads a PNG's framing without inflating anything. One loop steps from chunk to chunk, checking
 * bounds before it reads and the checksum before it uses the contents, while adding up the IDAT
 * lengths. The header gives the least size the pixels inflate to, which is weighed against that
 * total once IEND ends the walk; bytes after IEND are not looked at.
 */
#include "picture/formats/png_structure.h"

#include <array>
#include <string>

#include "picture/model/picture.h"
#include "picture/model/picture_error.h"
#include "picture/model/refusal_messages.h"

namespace ky {
namespace {

using Bytes = std::span<const std::uint8_t>;

[[noreturn]] void damaged(const std::string& reason) {
  throw PictureError(unreadableImage("PNG", reason));
}

// No bounds check here: the caller makes sure four bytes remain from at.
std::uint32_t be32(Bytes b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// One entry per byte value, so that crc32() takes a byte per step instead of a bit.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

std::uint32_t crc32(Bytes b) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const std::uint8_t byte : b) c = kCrcTable[(c ^ byte) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Deflate gives at most 1032 bytes for one of input (258-byte matches in 2 bits).
constexpr std::uint64_t kBestRatio = 1033;

unsigned bitsPerPixel(std::uint8_t depth, std::uint8_t colourType) {
  switch (colourType) {
    case 0:
    case 3:
      return depth;
    case 2:
      return 3u * depth;
    case 4:
      return 2u * depth;
    case 6:
      return 4u * depth;
    default:
      damaged("type de couleur " + std::to_string(colourType));
  }
}

// Rows without their filter bytes: the least any layout, interlaced or not, inflates to.
std::uint64_t leastInflated(Bytes header) {
  // Each row rounds up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2. A zero side gives
  // 0.
  const std::uint64_t width = be32(header, 0);
  const std::uint64_t height = be32(header, 4);
  return height * ((width * bitsPerPixel(header[8], header[9]) + 7) / 8);
}

}  // namespace

void checkPngStructure(Bytes bytes) {
  constexpr std::size_t kSignature = 8;
  if (bytes.size() < kSignature) damaged("fichier tronqué");
  std::size_t pos = kSignature;
  std::uint64_t compressed = 0;
  std::uint64_t needed = 0;
  bool withinLimit = false;
  bool first = true;
  for (;;) {
    // Length, type and checksum take 12 bytes. pos never passes the end, so the subtraction cannot
    // wrap.
    if (bytes.size() - pos < 12) damaged("fichier tronqué");
    const std::uint32_t length = be32(bytes, pos);
    if (length > bytes.size() - pos - 12) damaged("fichier tronqué");
    const Bytes typeAndData = bytes.subspan(pos + 4, std::size_t{length} + 4);
    const std::string type(typeAndData.begin(), typeAndData.begin() + 4);
    if (crc32(typeAndData) != be32(bytes, pos + 8 + length)) {
      damaged("somme de contrôle fausse (bloc " + type + ")");
    }
    const Bytes data = typeAndData.subspan(4);
    // Catches both a first chunk other than IHDR and a second IHDR later.
    if (first != (type == "IHDR")) damaged("en-tête absent ou répété");
    if (first) {
      if (length != 13) damaged("en-tête de " + std::to_string(length) + " octets");
      needed = leastInflated(data);
      // A size past the picture limit is refused by the caller, under that reason.
      withinLimit = std::uint64_t{be32(data, 0)} * be32(data, 4) <=
                    static_cast<std::uint64_t>(Picture::kMaxPixels);
      first = false;
    }
    if (type == "IDAT") compressed += length;
    pos += std::size_t{length} + 12;
    if (type == "IEND") break;
  }
  // 1000×1000 at 32 bits needs 4,000,000 bytes, so fewer than 3,873 compressed ones are refused.
  if (needed > compressed * kBestRatio && withinLimit) {
    damaged("données compressées trop courtes pour la taille déclarée");
  }
}

}  // namespace ky
