/*
 * Decides from leading bytes, and for TGA from the end, what kind of picture a file holds, then
 * either decodes it or refuses it with a French message. findFormat runs its tests in a fixed
 * order and returns the first match; decodePicture sends BMP, PNG and GIF to their decoders and
 * hands the rest to refuse, which throws PictureError. An empty name means that nothing was
 * recognised. No state is kept between calls.
 */
#include "picture/formats/picture_format.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/byte_order.h"
#include "picture/formats/bmp_decoder.h"
#include "picture/formats/gif_decoder.h"
#include "picture/formats/png_decoder.h"
#include "picture/model/picture_error.h"

namespace ky {
namespace {

using Bytes = std::span<const std::uint8_t>;
using namespace std::string_view_literals;

// Both sides are compared as unsigned bytes: where char is signed, '\xFF' would be -1 and never
// equal 255. An empty text matches whenever at is within the bytes.
bool startsWith(Bytes b, std::size_t at, std::string_view text) {
  return b.size() >= at + text.size() &&
         std::equal(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char t, std::uint8_t c) { return static_cast<std::uint8_t>(t) == c; });
}

// A WebP is lossy when it holds a "VP8 " image chunk ("VP8L" is its lossless kind).
bool lossyWebp(Bytes b) {
  // Chunks start after the 12 bytes of RIFF header, which the caller has already matched. Eight
  // bytes must remain, so that the tag and length can be read.
  for (std::size_t at = 12; at < b.size() && b.size() - at >= 8;) {
    if (startsWith(b, at, "VP8 ")) return true;
    const std::size_t length = le32(&b[at + 4]);
    // A length larger than the file ends the walk, which also keeps the sum below from wrapping
    // where size_t has 32 bits.
    if (length > b.size()) break;
    // Payloads are padded to an even size: a length of 5 advances by 8 + 5 + 1 = 14.
    at += 8 + length + (length & 1);
  }
  return false;
}

// Formats Ky does not read but can name, so that the user knows what to convert from.
struct Signature {
  std::size_t at;
  std::string_view magic;
  std::string_view name;
};
// The sv suffix keeps the zero bytes inside a magic, where a plain literal would stop at the
// first. The array size must equal the number of entries: a spare one would have an empty magic
// and match any file.
constexpr std::array<Signature, 24> kNamed = {{
    {0, "II*\0"sv, "TIFF"},
    {0, "MM\0*"sv, "TIFF"},
    {0, "\0\0\0\x0CjP  \r\n\x87\n"sv, "JPEG 2000"},
    {0, "\xFF\x4F\xFF\x51"sv, "JPEG 2000"},
    {0, "\0\0\0\x0CJXL \r\n\x87\n"sv, "JPEG XL"},
    {0, "\xFF\x0A"sv, "JPEG XL"},
    {4, "ftypavif"sv, "AVIF"},
    {4, "ftypheic"sv, "HEIF"},
    {4, "ftypheix"sv, "HEIF"},
    {4, "ftypmif1"sv, "HEIF"},
    {0, "8BPS"sv, "PSD"},
    {0, "gimp xcf"sv, "XCF"},
    {0, "qoif"sv, "QOI"},
    {0, "\x76\x2F\x31\x01"sv, "OpenEXR"},
    {0, "DDS "sv, "DDS"},
    {0, "\0\0\1\0"sv, "ICO"},
    {0, "\x0A\x05\x01"sv, "PCX"},
    {0, "\x0A\x03\x01"sv, "PCX"},
    // A bitmap's information header without the file header before it, as a clipboard holds it.
    {0, "\x28\0\0\0"sv, "BMP sans en-tête de fichier"},
    {0, "\x7C\0\0\0"sv, "BMP sans en-tête de fichier"},
    {0, "/* XPM */"sv, "XPM"},
    {0, "#define "sv, "XBM"},
    {0, "%PDF"sv, "PDF"},
    {0, "<svg"sv, "SVG"},
}};

std::string_view netpbmName(Bytes b) {
  if (b.size() < 3 || b[0] != 'P' || b[1] < '1' || b[1] > '7') return {};
  // Whitespace must follow the digit, so that text such as "P1x" is not taken for Netpbm.
  if (b[2] != ' ' && b[2] != '\n' && b[2] != '\r' && b[2] != '\t') return {};
  static constexpr std::array<std::string_view, 7> kNames = {"PBM", "PGM", "PPM", "PBM",
                                                             "PGM", "PPM", "PAM"};
  return kNames[static_cast<std::size_t>(b[1] - '1')];
}

// TGA has no magic at its start; a version 2 file ends with a footer that names it.
bool tgaFooter(Bytes b) {
  // The explicit length of 18 counts the final zero byte.
  constexpr std::string_view kFooter("TRUEVISION-XFILE.\0", 18);
  return b.size() >= 26 + kFooter.size() && startsWith(b, b.size() - kFooter.size(), kFooter);
}

// Without the footer, a header whose fields all hold values a TGA file can have.
bool mayBeTga(Bytes b) {
  // With 18 bytes present, every header read below stays in range.
  if (b.size() < 18) return false;
  const std::uint8_t colourMap = b[1];
  const std::uint8_t kind = b[2];
  const std::uint8_t depth = b[16];
  const bool kindKnown = (kind >= 1 && kind <= 3) || (kind >= 9 && kind <= 11);
  const bool depthKnown = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
  return colourMap <= 1 && kindKnown && depthKnown && le16(&b[12]) != 0 && le16(&b[14]) != 0 &&
         (b[17] & 0xC0) == 0;
}

[[noreturn]] void refuse(const FormatFound& found, Bytes bytes) {
  // Tested first because an empty file also has no name and would otherwise get the general
  // message.
  if (bytes.empty())
    throw PictureError(
        "fichier vide: il ne contient aucune image; indiquez une image BMP, PNG ou GIF");
  if (found.lossy) {
    throw PictureError("image " + std::string(found.name) +
                       " refusée: un format avec perte ne garde pas quatre couleurs exactes; "
                       "enregistrez-la en PNG ou en BMP");
  }
  if (found.name.empty() && mayBeTga(bytes)) {
    throw PictureError(
        "ce fichier n'est pas une image BMP, PNG ou GIF, peut-être une image TGA: enregistrez-la "
        "en PNG ou en BMP");
  }
  if (found.name.empty()) {
    throw PictureError(
        "ce fichier n'est pas une image BMP, PNG ou GIF: enregistrez l'image dans l'un de ces "
        "formats");
  }
  throw PictureError("image " + std::string(found.name) +
                     " non prise en charge: enregistrez-la en PNG ou en BMP");
}

}  // namespace

FormatFound findFormat(Bytes bytes) {
  if (looksLikeBmp(bytes)) return {PictureFormat::Bmp, "BMP"};
  if (looksLikePng(bytes)) return {PictureFormat::Png, "PNG"};
  if (looksLikeGif(bytes)) return {PictureFormat::Gif, "GIF"};
  if (startsWith(bytes, 0, "\xFF\xD8\xFF")) return {PictureFormat::Refused, "JPEG", true};
  if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WEBP")) {
    return {PictureFormat::Refused, "WebP", lossyWebp(bytes)};
  }
  // Comes before the short signatures, which the first bytes of a TGA header could match by
  // chance.
  if (tgaFooter(bytes)) return {PictureFormat::Refused, "TGA"};
  // A cursor starts as a TGA of kind 2 may: told apart by its count of images.
  if (startsWith(bytes, 0, "\0\0\2\0"sv) && bytes.size() >= 6 && le16(&bytes[4]) != 0)
    return {PictureFormat::Refused, "CUR"};
  for (const Signature& s : kNamed) {
    if (startsWith(bytes, s.at, s.magic)) return {PictureFormat::Refused, s.name};
  }
  return {PictureFormat::Refused, netpbmName(bytes)};
}

Picture decodePicture(Bytes bytes, const DecodeOptions& options) {
  const FormatFound found = findFormat(bytes);
  switch (found.format) {
    case PictureFormat::Bmp:
      return decodeBmp(bytes, options);
    case PictureFormat::Png:
      return decodePng(bytes, options);
    case PictureFormat::Gif:
      return decodeGif(bytes, options);
    case PictureFormat::Refused:
      break;
  }
  refuse(found, bytes);
}

}  // namespace ky
