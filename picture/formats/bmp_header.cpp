#include "picture/formats/bmp_header.h"

#include <algorithm>
#include <array>
#include <bit>

#include "engine/byte_order.h"
#include "picture/formats/bmp_decoder.h"
#include "picture/model/argb.h"
#include "picture/model/picture.h"
#include "picture/model/refusal_messages.h"

namespace ky::bmp {
namespace {
[[noreturn]] void unsupported(const std::string& what) {
  fail("variante BMP non prise en charge: " + what);
}
[[noreturn]] void truncatedHeader() {
  fail("en-tête tronqué");
}

// Uppercase digits without leading zeros; the do-while makes zero come out as "0x0".
std::string hex(std::uint32_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), kDigits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  return "0x" + s;
}

void checkMasks(const Masks& m, unsigned bpp) {
  const std::uint64_t limit = bpp == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  std::uint32_t seen = 0;
  for (std::uint32_t mask : {m.red, m.green, m.blue, m.alpha}) {
    if (mask == 0) continue;
    if (mask > limit) {
      impossible("masque de couleur " + hex(mask) + " hors des " + std::to_string(bpp) +
                 " bits du pixel");
    }
    // Zero masks were skipped above, which matters because shifting by countr_zero(0) = 32 would
    // be undefined. A contiguous mask becomes a run of low ones sharing no bit with its successor:
    // 0x03E0 gives 0x1F, and 0x1F & 0x20 is 0. 0x0500 gives 5, and 5 & 6 is 4, so it is refused.
    // For 0xFFFFFFFF the addition wraps to 0 and passes.
    const std::uint32_t run = mask >> std::countr_zero(mask);
    if ((run & (run + 1)) != 0) impossible("masque de couleur " + hex(mask) + " non contigu");
    if ((seen & mask) != 0) impossible("masques de couleur qui se chevauchent");
    seen |= mask;
  }
}

// Where the information header starts and what kind it is.
struct InfoHeader {
  std::size_t at = 0;      // offset of the information header in the file
  std::uint32_t size = 0;  // its declared size
  bool core = false;       // the 12-byte Windows 2 / OS/2 1 header
  bool windows = false;    // one of the Windows sizes
  bool os2 = false;        // an OS/2 2 header, which may stop after any field
  // 0 asks for the full 2^bpp entries; it stays 0 for a core header, which has no such field.
  std::uint32_t colorsUsed = 0;
};

// The file header: "BM", or an OS/2 bitmap array whose first entry is an ordinary file header
// whose offsets count from the start of the array.
InfoHeader readFileHeader(Bytes b, Header& h) {
  if (!looksLikeBmp(b)) throw PictureError("ce fichier n'est pas une image");
  std::size_t base = 0;
  if (b[0] == 'B' && b[1] == 'A') {
    if (b.size() < 16) truncatedHeader();
    if (b[14] != 'B' || b[15] != 'M') unsupported("tableau OS/2 sans bitmap");
    base = 14;
  }
  // 14 bytes of file header plus the 4-byte size that selects the header kind.
  if (b.size() < base + 18) truncatedHeader();
  h.fileSize = le32(&b[base + 2]);
  h.dataOffset = le32(&b[base + 10]);
  InfoHeader info;
  info.at = base + 14;
  info.size = le32(&b[info.at]);
  const std::uint32_t size = info.size;
  info.core = size == 12;
  info.windows = size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
  // Sizes 40, 52 and 56 also fit the OS/2 pattern, so Windows takes precedence. The minimum of 16
  // lets readInfoFields read planes and depth, at bytes 12 to 15, without a bounds check.
  info.os2 = !info.windows && size >= 16 && size <= 64 && size % 4 == 0;
  if (!info.core && !info.windows && !info.os2)
    impossible("taille d'en-tête " + std::to_string(size));
  // Cannot wrap, since the check above left at least 4 bytes after info.at. From here on the whole
  // declared header is readable.
  if (b.size() - info.at < size) truncatedHeader();
  return info;
}

void readInfoFields(Bytes b, InfoHeader& info, Header& h) {
  // OS/2 headers may stop after any field; the missing ones are 0.
  auto field32 = [&](std::size_t at) { return at + 4 <= info.size ? le32(&b[info.at + at]) : 0u; };
  unsigned planes = 0;
  if (info.core) {
    h.width = le16(&b[info.at + 4]);
    h.height = le16(&b[info.at + 6]);
    planes = le16(&b[info.at + 8]);
    h.bpp = le16(&b[info.at + 10]);
  } else {
    // Read as signed so that checkDimensions can see a negative height, which marks top-down rows.
    // The core header's 16-bit sizes are unsigned.
    h.width = static_cast<std::int32_t>(field32(4));
    h.height = static_cast<std::int32_t>(field32(8));
    planes = le16(&b[info.at + 12]);
    h.bpp = le16(&b[info.at + 14]);
    h.compression = field32(16);
    info.colorsUsed = field32(32);
  }
  if (planes != 1) fail("nombre de plans " + std::to_string(planes) + " au lieu de 1");
}

void checkCompression(std::uint32_t c, bool os2) {
  // The same number means different things in the two families: 3 is Huffman in OS/2 but colour
  // masks in Windows.
  if (os2) {
    if (c == 3) unsupported("compression Huffman");
    if (c == 4) unsupported("compression RLE24");
    if (c > kRle4) unsupported("compression " + std::to_string(c));
  } else {
    if (c == 4) unsupported("JPEG intégré");
    if (c == 5) unsupported("PNG intégré");
    // Tested before the general limit so that CMYK gets its own message.
    if (c >= 11 && c <= 13) unsupported("compression CMYK");
    if (c > kAlphaBitfields) unsupported("compression " + std::to_string(c));
  }
}

bool hasBitfields(const Header& h) {
  return h.compression == kBitfields || h.compression == kAlphaBitfields;
}

void checkDepth(const Header& h) {
  const std::uint32_t c = h.compression;
  const unsigned bpp = h.bpp;
  if (bpp == 64) unsupported("64 bits par pixel");
  if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    impossible(std::to_string(bpp) + " bits par pixel");
  }
  if ((c == kRle8 && bpp != 8) || (c == kRle4 && bpp != 4)) {
    impossible(std::string(c == kRle8 ? "RLE8" : "RLE4") + " avec " + std::to_string(bpp) +
               " bits par pixel");
  }
  if (hasBitfields(h) && bpp != 16 && bpp != 32) {
    impossible("masques de couleur avec " + std::to_string(bpp) + " bits par pixel");
  }
}

void checkDimensions(Header& h, Bytes b) {
  if (h.width == 0 || h.height == 0) fail("largeur ou hauteur nulle");
  if (h.width < 0) impossible("largeur négative (" + std::to_string(h.width) + ")");
  if (h.height < 0) {
    h.topDown = true;
    h.height = -h.height;
  }
  if (h.topDown && (h.compression == kRle8 || h.compression == kRle4))
    impossible("RLE avec des lignes de haut en bas");
  if (h.width * h.height > Picture::kMaxPixels) {
    // Rows stored as they are, more than a bitmap's 32-bit sizes can count, and more than the
    // file holds: a damaged header, not a picture to cut.
    const bool stored = h.compression == kRgb || hasBitfields(h);
    const std::uint64_t stride = (static_cast<std::uint64_t>(h.width) * h.bpp + 31) / 32 * 4;
    const auto rows = static_cast<std::uint64_t>(h.height);
    if (stored && rows > std::uint64_t{0xFFFFFFFF} / stride && rows - 1 > b.size() / stride) {
      fail("dimensions impossibles: " + std::to_string(h.width) + " × " + std::to_string(h.height) +
           " pixels ne tiennent pas dans un fichier de " + std::to_string(b.size()) + " octets");
    }
    throw PictureError(imageTooLarge(h.width, h.height));
  }
}

// The colour masks, from the information header or the words after it. Returns the offset just
// past the headers and masks.
std::size_t readMasks(Bytes b, const InfoHeader& info, Header& h) {
  std::size_t afterHeader = info.at + info.size;
  if (hasBitfields(h)) {
    const int wanted = h.compression == kAlphaBitfields ? 4 : 3;
    // A 52-byte header holds three masks, 56 bytes and up hold four, and a 40-byte one holds none.
    const int inHeader = info.windows ? (info.size >= 56 ? 4 : info.size >= 52 ? 3 : 0) : 0;
    std::array<std::uint32_t, 4> m{};
    // Masks missing from the header follow it as 4-byte words. A 40-byte header at 14 with three
    // masks ends at 54 + 12 = 66; a 52-byte one wanting alpha takes three from inside and the
    // fourth at 66, ending at 70. A fourth mask in the header is read even when only three are
    // wanted.
    for (int i = 0; i < std::max(wanted, inHeader); ++i) {
      if (i < inHeader) {
        m[static_cast<std::size_t>(i)] = le32(&b[info.at + 40 + 4 * static_cast<std::size_t>(i)]);
      } else {
        if (b.size() - afterHeader < 4) truncatedHeader();
        m[static_cast<std::size_t>(i)] = le32(&b[afterHeader]);
        afterHeader += 4;
      }
    }
    h.masks = {m[0], m[1], m[2], m[3]};
  } else if (h.bpp == 16) {
    // Default 5-5-5 layout, with the top bit unused.
    h.masks = {0x7C00, 0x03E0, 0x001F, 0};
  } else if (h.bpp == 32) {
    h.masks = {0xFF0000, 0xFF00, 0xFF, 0};
  }
  if (h.bpp >= 16) checkMasks(h.masks, h.bpp);
  return afterHeader;
}

void readPalette(Bytes b, const InfoHeader& info, std::size_t afterHeader, Header& h) {
  const std::size_t entry = info.core ? 3 : 4;
  // Needs dataOffset >= afterHeader, which readHeader checks first; otherwise this unsigned
  // subtraction would wrap to a huge room.
  const std::size_t room = std::min(h.dataOffset, b.size()) - afterHeader;
  const std::uint32_t colorsUsed = info.colorsUsed;
  // Multiplied in 64 bits so a huge count cannot wrap past the test. A palette that fits the file
  // but runs into the pixels is shortened below instead.
  if (colorsUsed != 0 && std::uint64_t{colorsUsed} * entry > b.size() - afterHeader) {
    impossible("palette de " + std::to_string(colorsUsed) + " couleurs plus grande que le fichier");
  }
  // The palette is as long as the header says (or the full 2^bpp), never more than the room
  // before the pixels: indices past it are refused.
  std::size_t count = std::size_t{1} << h.bpp;
  if (colorsUsed != 0) count = std::min<std::size_t>(count, colorsUsed);
  // With 8 bits per pixel, 4-byte entries, pixels at 118 and headers ending at 54, room is 64 and
  // the 256 entries drop to 16.
  count = std::min(count, room / entry);
  h.palette.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = afterHeader + i * entry;
    // Entries are stored blue, green, red; a fourth byte is ignored and the colour made opaque.
    h.palette[i] = packArgb(0xFF, b[at + 2], b[at + 1], b[at]);
  }
}

}  // namespace

Header readHeader(Bytes b) {
  Header h;
  InfoHeader info = readFileHeader(b, h);
  readInfoFields(b, info, h);
  checkCompression(h.compression, info.os2);
  checkDepth(h);
  checkDimensions(h, b);
  const std::size_t afterHeader = readMasks(b, info, h);
  if (h.dataOffset < afterHeader) {
    impossible("données de pixels à l'octet " + std::to_string(h.dataOffset) + ", dans l'en-tête");
  }
  if (h.bpp <= 8) readPalette(b, info, afterHeader, h);
  return h;
}

}  // namespace ky::bmp
