#include "picture/formats/png_decoder.h"

#include <spng.h>
#include <zlib.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <tmmintrin.h>
#define KY_PNG_SHUFFLES 1
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/byte_order.h"
#include "picture/model/argb.h"
#include "picture/model/picture_builder.h"
#include "picture/model/picture_error.h"
#include "picture/model/refusal_messages.h"

namespace ky {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// No side may exceed what Ky takes as a whole picture; the product is checked after the header.
constexpr auto kMaxSide = static_cast<std::uint32_t>(Picture::kMaxPixels);
// Ancillary chunks (texts, profiles), alone and together, inflated or not: Ky uses none, so a
// hostile one costs at most this. Image data is not counted.
constexpr std::size_t kMetadataMiB = 8;
constexpr std::size_t kMetadataLimit = kMetadataMiB << 20;

[[noreturn]] void refuse(const std::string& reason) {
  throw PictureError(unreadableImage("PNG", reason));
}

std::uint32_t be32(Bytes b, std::size_t at) {
  return ky::be32(b.data() + at);
}

struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// libspng reports a wrong checksum without naming the chunk: the first whole one that has it, or
// "" when none has.
std::string chunkWithWrongChecksum(Bytes b) {
  for (std::size_t pos = kSignature.size(); b.size() - pos >= 12;) {
    const std::uint32_t length = be32(b, pos);
    if (length > b.size() - pos - 12) break;
    const std::uint8_t* typeAndData = b.data() + pos + 4;
    const uLong crc = crc32(0L, typeAndData, static_cast<uInt>(length + 4));
    if (crc != be32(b, pos + 8 + length)) return std::string(typeAndData, typeAndData + 4);
    pos += std::size_t{length} + 12;
  }
  return "";
}

// libspng gives one code for too many bytes of metadata, for more than 1000 chunks of a kind (the
// texts together, the suggested palettes) and for an empty Exif chunk: which it was, in words.
std::string metadataRefusal(Bytes b) {
  constexpr std::size_t kMaxChunksOfAKind = 1000;
  std::size_t texts = 0;
  std::size_t palettes = 0;
  for (std::size_t pos = kSignature.size(); b.size() - pos >= 12;) {
    const std::uint32_t length = be32(b, pos);
    if (length > b.size() - pos - 12) break;
    const std::string_view type(reinterpret_cast<const char*>(b.data() + pos + 4), 4);
    if (type == "eXIf" && length == 0) return "bloc eXIf vide";
    if (type == "tEXt" || type == "zTXt" || type == "iTXt") ++texts;
    if (type == "sPLT") ++palettes;
    pos += std::size_t{length} + 12;
  }
  const std::size_t most = std::max(texts, palettes);
  if (most > kMaxChunksOfAKind) {
    return std::to_string(most) + " blocs de texte ou de palette, plus que les " +
           std::to_string(kMaxChunksOfAKind) + " d'une sorte que lit Ky";
  }
  return "métadonnées de plus de " + std::to_string(kMetadataMiB) + " Mio";
}

// The header as the file declares it, for the reasons libspng gives without the values.
struct DeclaredSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
DeclaredSize declaredSize(Bytes b) {
  if (b.size() < 24) return {};
  return {be32(b, 16), be32(b, 20)};
}

void checkSize(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) throw PictureError(damagedImage("largeur ou hauteur nulle"));
  if (width * height > static_cast<std::uint64_t>(Picture::kMaxPixels)) {
    throw PictureError(
        imageTooLarge(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height)));
  }
}

// libspng's codes in the words a user can act on.
[[noreturn]] void refuseFor(int error, Bytes bytes) {
  // libspng inflates a chunk's data before it reaches its checksum: a damaged chunk is named as
  // such rather than by what its damage did to the data.
  if (error != SPNG_EMEM) {
    const std::string damaged = chunkWithWrongChecksum(bytes);
    if (!damaged.empty()) refuse("somme de contrôle fausse (bloc " + damaged + ")");
  }
  switch (error) {
    case SPNG_IO_EOF:
    case SPNG_IO_ERROR:
    case SPNG_EOF:
      refuse("fichier tronqué");
    case SPNG_ECHUNK_CRC:
      refuse("somme de contrôle fausse");
    case SPNG_EMEM:
      throw PictureError(std::string(kNoMemoryForPicture));
    case SPNG_EWIDTH:
    case SPNG_EHEIGHT:
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT: {
      const DeclaredSize d = declaredSize(bytes);
      checkSize(d.width, d.height);
      refuse("dimensions impossibles");
    }
    case SPNG_ENOIHDR:
    case SPNG_EIHDR_SIZE:
      refuse("en-tête absent ou abîmé");
    case SPNG_ECOLOR_TYPE:
      refuse("type de couleur " + std::to_string(bytes[25]) + " inconnu");
    case SPNG_EBIT_DEPTH:
      refuse("profondeur de " + std::to_string(bytes[24]) +
             " bits impossible pour le type de couleur " + std::to_string(bytes[25]));
    case SPNG_ECOMPRESSION_METHOD:
    case SPNG_EFILTER_METHOD:
    case SPNG_EINTERLACE_METHOD:
      refuse("méthode de compression, de filtrage ou d'entrelacement inconnue");
    case SPNG_ECHUNK_POS:
      refuse("blocs dans un ordre impossible, ou données de l'image absentes");
    case SPNG_ECHUNK_UNKNOWN_CRITICAL:
      refuse("bloc indispensable inconnu");
    case SPNG_ENOPLTE:
      refuse("palette absente");
    case SPNG_ECHUNK_LIMITS:
      throw PictureError(unreadableImage("PNG", metadataRefusal(bytes),
                                         "enregistrez l'image sans ses métadonnées"));
    case SPNG_EIDAT_TOO_SHORT:
      refuse("données compressées trop courtes pour la taille déclarée");
    case SPNG_EIDAT_STREAM:
    case SPNG_EZLIB:
    case SPNG_EFILTER:
      refuse("données endommagées ou incomplètes");
    default:
      refuse("données endommagées (code libspng " + std::to_string(error) + ")");
  }
}

void check(int error, Bytes bytes) {
  if (error != 0) refuseFor(error, bytes);
}

constexpr std::uint8_t kFolded = Picture::kPaletteSize - 1;

#if defined(KY_PNG_SHUFFLES)
// SSSE3 where the processor has it (x86-64's baseline lacks it): sixteen indices' entries from a
// table of 16 in one shuffle.
// Asked of the processor itself: __builtin_cpu_supports() would link in libgcc's detection of
// every feature, run at every start.
bool hasShuffles() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
}

__attribute__((target("ssse3"))) unsigned largest(__m128i most) {
  most = _mm_max_epu8(most, _mm_srli_si128(most, 8));
  most = _mm_max_epu8(most, _mm_srli_si128(most, 4));
  most = _mm_max_epu8(most, _mm_srli_si128(most, 2));
  most = _mm_max_epu8(most, _mm_srli_si128(most, 1));
  return static_cast<unsigned>(_mm_cvtsi128_si32(most)) & 0xFF;
}

// n 8-bit indices' entries from table[0..15], and the largest index: past 15, what was written
// is no entry.
__attribute__((target("ssse3"))) unsigned shuffleBytes(std::uint8_t* out, const std::uint8_t* in,
                                                       std::size_t n, const std::uint8_t* table) {
  const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table));
  __m128i most = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    most = _mm_max_epu8(most, v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(entries, v));
  }
  unsigned tail = 0;
  for (; i < n; ++i) {
    tail = std::max<unsigned>(tail, in[i]);
    out[i] = table[in[i] & 0x0F];
  }
  return std::max(tail, largest(most));
}

// The same for n bytes of 8 / Depth indices each, the high bits first.
template <unsigned Depth>
__attribute__((target("ssse3"))) unsigned shufflePacked(std::uint8_t* out, const std::uint8_t* in,
                                                        std::size_t n, const std::uint8_t* table) {
  constexpr unsigned kPerByte = 8 / Depth;
  constexpr unsigned kMask = (1u << Depth) - 1;
  const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table));
  const __m128i mask = _mm_set1_epi8(static_cast<char>(kMask));
  __m128i most = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    // f[k]: the k-th index of each of the 16 bytes.
    __m128i f[kPerByte];
    for (unsigned k = 0; k < kPerByte; ++k) {
      f[k] = _mm_and_si128(_mm_srli_epi16(v, static_cast<int>(8 - Depth * (k + 1))), mask);
      most = _mm_max_epu8(most, f[k]);
    }
    // Interleaved back into pixel order: 16 pixels a vector.
    __m128i pixels[kPerByte];
    if constexpr (kPerByte == 2) {
      pixels[0] = _mm_unpacklo_epi8(f[0], f[1]);
      pixels[1] = _mm_unpackhi_epi8(f[0], f[1]);
    } else {
      __m128i pairs[kPerByte];
      for (unsigned k = 0; k < kPerByte; k += 2) {
        pairs[k / 2] = _mm_unpacklo_epi8(f[k], f[k + 1]);
        pairs[kPerByte / 2 + k / 2] = _mm_unpackhi_epi8(f[k], f[k + 1]);
      }
      if constexpr (kPerByte == 4) {
        pixels[0] = _mm_unpacklo_epi16(pairs[0], pairs[1]);
        pixels[1] = _mm_unpackhi_epi16(pairs[0], pairs[1]);
        pixels[2] = _mm_unpacklo_epi16(pairs[2], pairs[3]);
        pixels[3] = _mm_unpackhi_epi16(pairs[2], pairs[3]);
      } else {
        for (unsigned h = 0; h < 2; ++h) {
          const __m128i* p = pairs + 4 * h;
          const __m128i q0 = _mm_unpacklo_epi16(p[0], p[1]);
          const __m128i q1 = _mm_unpackhi_epi16(p[0], p[1]);
          const __m128i q2 = _mm_unpacklo_epi16(p[2], p[3]);
          const __m128i q3 = _mm_unpackhi_epi16(p[2], p[3]);
          pixels[4 * h] = _mm_unpacklo_epi32(q0, q2);
          pixels[4 * h + 1] = _mm_unpackhi_epi32(q0, q2);
          pixels[4 * h + 2] = _mm_unpacklo_epi32(q1, q3);
          pixels[4 * h + 3] = _mm_unpackhi_epi32(q1, q3);
        }
      }
    }
    for (unsigned k = 0; k < kPerByte; ++k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + kPerByte * i + 16 * k),
                       _mm_shuffle_epi8(entries, pixels[k]));
    }
  }
  unsigned tail = 0;
  for (; i < n; ++i) {
    for (unsigned k = 0; k < kPerByte; ++k) {
      const unsigned index = (unsigned{in[i]} >> (8 - Depth * (k + 1))) & kMask;
      tail = std::max(tail, index);
      out[kPerByte * i + k] = table[index];
    }
  }
  return std::max(tail, largest(most));
}
#endif

// One decoded row in the file's own layout (SPNG_FMT_PNG: packed below 8 bits, 16-bit samples
// in host order), read as colours 0xAARRGGBB.
class RowReader {
 public:
  RowReader(spng_ctx* ctx, const spng_ihdr& ihdr, Bytes bytes)
      : type_(ihdr.color_type),
        depth_(ihdr.bit_depth),
        max_((1u << depth_) - 1),
        width_(ihdr.width) {
    spng_trns trns{};
    const int trnsError = spng_get_trns(ctx, &trns);
    if (trnsError != 0 && trnsError != SPNG_ECHUNKAVAIL) refuseFor(trnsError, bytes);
    const bool hasTrns = trnsError == 0;
    if (type_ == SPNG_COLOR_TYPE_INDEXED) {
      spng_plte plte{};
      const int plteError = spng_get_plte(ctx, &plte);
      if (plteError == SPNG_ECHUNKAVAIL) refuse("palette absente");
      check(plteError, bytes);
      for (std::uint32_t i = 0; i < plte.n_entries; ++i) {
        const spng_plte_entry& e = plte.entries[i];
        const std::uint32_t alpha =
            hasTrns && i < trns.n_type3_entries ? trns.type3_alpha[i] : 0xFF;
        palette_.push_back(packArgb(alpha, e.red, e.green, e.blue));
      }
      for (std::size_t i = palette_.size(); i < entries_.size(); ++i) entries_[i] = kOutside;
#if defined(KY_PNG_SHUFFLES)
      shuffles_ = hasShuffles();
#endif
      for (unsigned byte = 0; byte < 256; ++byte) {
        for (unsigned shift = 0; shift < 8; shift += depth_)
          outsideByte_[byte] = outsideByte_[byte] || ((byte >> shift) & max_) >= palette_.size();
      }
    } else if (hasTrns) {
      key_ = type_ == SPNG_COLOR_TYPE_GRAYSCALE ? std::array{trns.gray, trns.gray, trns.gray}
                                                : std::array{trns.red, trns.green, trns.blue};
      keyed_ = type_ == SPNG_COLOR_TYPE_GRAYSCALE || type_ == SPNG_COLOR_TYPE_TRUECOLOR;
    }
  }

  void setRow(const std::uint8_t* row) {
    row_ = row;
  }

  std::uint32_t argb(std::uint32_t x) const {
    switch (type_) {
      case SPNG_COLOR_TYPE_INDEXED:
        return palette_[sample(x)];
      case SPNG_COLOR_TYPE_GRAYSCALE: {
        const unsigned s = sample(x);
        return colour(keyed_ && s == key_[0] ? 0 : 0xFF, s, s, s);
      }
      case SPNG_COLOR_TYPE_TRUECOLOR: {
        const unsigned r = sample(3 * x), g = sample(3 * x + 1), b = sample(3 * x + 2);
        const bool clear = keyed_ && r == key_[0] && g == key_[1] && b == key_[2];
        return colour(clear ? 0 : 0xFF, r, g, b);
      }
      case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: {
        const unsigned s = sample(2 * x);
        return colour(eight(sample(2 * x + 1)), s, s, s);
      }
      default: {
        return colour(eight(sample(4 * x + 3)), sample(4 * x), sample(4 * x + 1),
                      sample(4 * x + 2));
      }
    }
  }

  // The colours of columns first, first + step, ... below end into out[x]; the usual 8-bit
  // layouts without the per-sample dispatch.
  void colours(std::uint32_t first, std::uint32_t step, std::uint32_t end,
               std::uint32_t* out) const {
    if (depth_ == 8 && type_ == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA) {
      for (std::uint32_t x = first; x < end; x += step) {
        const std::uint8_t* p = row_ + 4 * std::size_t{x};
        out[x] = packArgb(p[3], p[0], p[1], p[2]);
      }
    } else if (depth_ == 8 && type_ == SPNG_COLOR_TYPE_INDEXED) {
      for (std::uint32_t x = first; x < end; x += step) out[x] = palette_[row_[x]];
    } else if (depth_ == 8 && type_ == SPNG_COLOR_TYPE_TRUECOLOR && !keyed_) {
      for (std::uint32_t x = first; x < end; x += step) {
        const std::uint8_t* p = row_ + 3 * std::size_t{x};
        out[x] = packArgb(0xFF, p[0], p[1], p[2]);
      }
    } else {
      for (std::uint32_t x = first; x < end; x += step) out[x] = argb(x);
    }
  }

  bool indexed() const {
    return type_ == SPNG_COLOR_TYPE_INDEXED;
  }

  // An indexed row's kept columns into picture row y: each index's entry looked up, interned the
  // first time the index is met, so that colours are interned in the order of their pixels as
  // for any other row. Refused as checkIndices() refuses at an index past the palette, the
  // columns past the kept ones checked here.
  void putIndexed(PictureBuilder& builder, int y) {
    const auto kept = static_cast<std::uint32_t>(builder.keptWidth());
    if (kept < width_ && paletteShort() && !rowFits(kept, width_)) checkIndices(0, 1, width_);
    switch (depth_) {
      case 1:
        return putPacked<1>(builder, y);
      case 2:
        return putPacked<2>(builder, y);
      case 4:
        return putPacked<4>(builder, y);
      default:
        return putBytes(builder, y);
    }
  }

  // For an indexed picture: whether some index of its depth lies past the palette.
  bool paletteShort() const {
    return type_ == SPNG_COLOR_TYPE_INDEXED && palette_.size() < (std::size_t{1} << depth_);
  }
  // Columns first, first + step, ... below width: refused at the first index past the palette.
  void checkIndices(std::uint32_t first, std::uint32_t step, std::uint32_t width) const {
    const std::size_t n = palette_.size();
    if (step == 1 && first == 0 && rowFits(0, width)) return;
    unsigned worst = 0;
    for (std::uint32_t x = first; x < width; x += step) worst = std::max(worst, sample(x));
    if (worst < n) return;
    for (std::uint32_t x = first; x < width; x += step) {
      if (sample(x) >= n) {
        refuse(paletteIndexOutside(sample(x), n));
      }
    }
  }

  // Whether rows may reach the picture a block at a time (putIndexedRows()): indexed, every
  // column kept, each row ending on a byte.
  bool takesBlocks(std::uint32_t kept) const {
    return type_ == SPNG_COLOR_TYPE_INDEXED && kept == width_ &&
           std::size_t{width_} * depth_ % 8 == 0;
  }

  // Picture rows y0 .. y0 + rows - 1 from `packed`, where libspng decoded them one after the
  // other: as putIndexed() would put them row by row, with the same refusal at the first index
  // past the palette, but without a row's own calls and checks, which cost more than a sprite
  // sheet's narrow rows.
  void putIndexedRows(PictureBuilder& builder, int y0, int rows, const std::uint8_t* packed) {
    const std::size_t bytes = static_cast<std::size_t>(rows) * width_ * depth_ / 8;
    switch (depth_) {
      case 1:
        return putPackedBytes<1>(builder.row(y0), packed, bytes, builder);
      case 2:
        return putPackedBytes<2>(builder.row(y0), packed, bytes, builder);
      case 4:
        return putPackedBytes<4>(builder.row(y0), packed, bytes, builder);
      default:
        putByteRows(builder.row(y0), packed, bytes, builder);
        for (int r = 0; r < rows; ++r)
          putExact<8>(builder, y0 + r, packed + static_cast<std::size_t>(r) * width_);
    }
  }

 private:
  unsigned sample(std::uint32_t i) const {
    if (depth_ == 8) return row_[i];
    if (depth_ == 16) {
      std::uint16_t v = 0;
      std::memcpy(&v, row_ + 2 * std::size_t{i}, 2);
      return v;
    }
    const std::size_t bit = std::size_t{i} * depth_;
    return (row_[bit / 8] >> (8 - depth_ - bit % 8)) & max_;
  }
  // A sample of the file's depth on 0..255: exact below 8 bits, rounded from 16.
  unsigned eight(unsigned s) const {
    if (depth_ == 8) return s;
    if (depth_ == 16) return (s + 128) / 257;
    return s * 255 / max_;
  }
  std::uint32_t colour(unsigned alpha, unsigned r, unsigned g, unsigned b) const {
    return packArgb(alpha, eight(r), eight(g), eight(b));
  }

  static constexpr std::uint16_t kUnmet = 0x100;
  static constexpr std::uint16_t kOutside = 0x200;  // past the palette

  template <unsigned Depth>
  static unsigned sampleOf(const std::uint8_t* row, std::size_t x) {
    if constexpr (Depth == 8) {
      return row[x];
    } else {
      constexpr unsigned kPerByte = 8 / Depth;
      const unsigned shift = 8 - Depth - static_cast<unsigned>(x % kPerByte) * Depth;
      return (row[x / kPerByte] >> shift) & ((1u << Depth) - 1);
    }
  }

  // Whether the indices of columns from .. end lie in the palette, a byte at a time where a byte
  // is theirs alone (its samples judged together); the samples of bytes they share with other
  // columns or with the bits past the row's end, which may hold anything, one by one.
  bool rowFits(std::uint32_t from, std::uint32_t end) const {
    const unsigned perByte = 8 / depth_;
    const std::uint32_t first = std::min(end, (from + perByte - 1) / perByte * perByte);
    const std::uint32_t last = std::max(first, end / perByte * perByte);
    for (std::uint32_t x = from; x < first; ++x)
      if (sample(x) >= palette_.size()) return false;
    bool outside = false;
    for (std::size_t i = first / perByte; i < last / perByte; ++i) outside |= outsideByte_[row_[i]];
    if (outside) return false;
    for (std::uint32_t x = last; x < end; ++x)
      if (sample(x) >= palette_.size()) return false;
    return true;
  }

  void putBytes(PictureBuilder& builder, int y) {
    putByteRows(builder.row(y), row_, static_cast<std::size_t>(builder.keptWidth()), builder);
    putExact<8>(builder, y);
  }

  // Below 8 bits a byte's entries come from a table of the bytes met, learnt from the indices'
  // entries the first time the byte is met in a row's kept columns.
  template <unsigned Depth>
  void putPacked(PictureBuilder& builder, int y) {
    constexpr std::size_t kPerByte = 8 / Depth;
    const auto kept = static_cast<std::size_t>(builder.keptWidth());
    std::uint8_t* out = builder.row(y);
    const std::size_t whole = kept / kPerByte;
    // In locals: the picture's bytes could alias the members.
    const std::uint8_t* row = row_;
    for (std::size_t i = 0; i < whole; ++i) {
      const std::uint8_t byte = row[i];
      if (!byteMet_[byte]) learnByte<Depth>(builder, byte);
      std::memcpy(out + i * kPerByte, byteEntries_[byte].data(), kPerByte);
    }
    for (std::size_t x = whole * kPerByte; x < kept; ++x)
      out[x] = entryOf(builder, sampleOf<Depth>(row, x));
    putExact<Depth>(builder, y);
  }

  template <unsigned Depth>
  void learnByte(PictureBuilder& builder, std::uint8_t byte) {
    constexpr std::size_t kPerByte = 8 / Depth;
    for (std::size_t k = 0; k < kPerByte; ++k)
      byteEntries_[byte][k] = entryOf(builder, sampleOf<Depth>(&byte, k));
    byteMet_[byte] = true;
  }

  // Met in pixel order, past everything before it in the row (columns past the kept ones are
  // checked before): an index past the palette is the row's first.
  std::uint8_t entryOf(PictureBuilder& builder, unsigned index) {
    if (entries_[index] == kOutside) refuse(paletteIndexOutside(index, palette_.size()));
    if (entries_[index] == kUnmet) entries_[index] = builder.intern(palette_[index]);
    return static_cast<std::uint8_t>(entries_[index]);
  }

  // Below 8 bits, a block of whole bytes.
  template <unsigned Depth>
  void putPackedBytes(std::uint8_t* out, const std::uint8_t* in, std::size_t n,
                      PictureBuilder& builder) {
    constexpr std::size_t kPerByte = 8 / Depth;
#if defined(KY_PNG_SHUFFLES)
    // Once every index is met, no byte is learnt any more.
    if (shuffles_ && metBelow_ > 0 &&
        shufflePacked<Depth>(out, in, n, metEntries_.data()) < metBelow_)
      return;
#endif
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t byte = in[i];
      if (!byteMet_[byte]) {
        learnByte<Depth>(builder, byte);
        noteMet();
      }
      std::memcpy(out + i * kPerByte, byteEntries_[byte].data(), kPerByte);
    }
  }

  // 8 bits, n indices: while their largest lies below metBelow_, every one is known and none is
  // past the palette, which one pass of maxima tells without a lookup a pixel.
  void putByteRows(std::uint8_t* out, const std::uint8_t* in, std::size_t n,
                   PictureBuilder& builder) {
#if defined(KY_PNG_SHUFFLES)
    if (shuffles_ && metBelow_ > 0 && metBelow_ <= 16) {
      if (shuffleBytes(out, in, n, metEntries_.data()) < metBelow_) return;
    } else
#endif
    {
      unsigned most = 0;
      for (std::size_t i = 0; i < n; ++i) most = std::max<unsigned>(most, in[i]);
      if (most < metBelow_) {
        const std::uint8_t* entries = metEntries_.data();
        for (std::size_t i = 0; i < n; ++i) out[i] = entries[in[i]];
        return;
      }
    }
    // An unmet index (or one past the palette) shows in the high bits of every entry ORed
    // together: the indices are then read again in order, met one by one.
    const std::uint16_t* entries = entries_.data();
    unsigned unmet = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint16_t entry = entries[in[i]];
      unmet |= entry;
      out[i] = static_cast<std::uint8_t>(entry);
    }
    if ((unmet & (kUnmet | kOutside)) == 0) return;
    for (std::size_t i = 0; i < n; ++i) out[i] = entryOf(builder, in[i]);
    noteMet();
  }

  // After indices were met: how far the met ones run from 0, and their entries as bytes.
  void noteMet() {
    while (metBelow_ < 256 && entries_[metBelow_] < kUnmet) {
      metEntries_[metBelow_] = static_cast<std::uint8_t>(entries_[metBelow_]);
      ++metBelow_;
    }
  }

  // Past a full palette, the exact colour of every pixel given the last entry.
  template <unsigned Depth>
  void putExact(PictureBuilder& builder, int y) const {
    putExact<Depth>(builder, y, row_);
  }
  template <unsigned Depth>
  void putExact(PictureBuilder& builder, int y, const std::uint8_t* row) const {
    std::uint32_t* exact = builder.exactRow(y);
    if (exact == nullptr) return;
    const std::uint8_t* out = builder.row(y);
    for (std::size_t x = 0; x < static_cast<std::size_t>(builder.keptWidth()); ++x)
      if (out[x] == kFolded) exact[x] = palette_[sampleOf<Depth>(row, x)];
  }

  unsigned type_;
  unsigned depth_;
  unsigned max_;
  std::uint32_t width_;
  const std::uint8_t* row_ = nullptr;
  std::vector<std::uint32_t> palette_;
  // An indexed picture's entry of each index met so far, else kUnmet.
  std::array<std::uint16_t, 256> entries_ = [] {
    std::array<std::uint16_t, 256> unmet{};
    unmet.fill(kUnmet);
    return unmet;
  }();
  // The indices 0 .. metBelow_ - 1 are all met, with these entries.
  unsigned metBelow_ = 0;
  std::array<std::uint8_t, 256> metEntries_{};
#if defined(KY_PNG_SHUFFLES)
  bool shuffles_ = false;  // asked only of indexed pictures
#endif
  // Below 8 bits: the entries of each byte met so far.
  std::array<std::array<std::uint8_t, 8>, 256> byteEntries_{};
  std::array<bool, 256> byteMet_{};
  // An indexed picture's bytes holding an index past the palette (a byte's samples below 8 bits).
  std::array<bool, 256> outsideByte_{};
  std::array<std::uint16_t, 3> key_{};
  bool keyed_ = false;
};

unsigned channels(unsigned colourType) {
  switch (colourType) {
    case SPNG_COLOR_TYPE_TRUECOLOR:
      return 3;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
      return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
      return 4;
    default:
      return 1;
  }
}

// Colours of picture row y's kept columns into the builder, with their exact colour once the
// palette has overflowed.
void putRow(PictureBuilder& builder, int y, const std::uint32_t* colours) {
  const int kept = builder.keptWidth();
  std::uint8_t* out = builder.row(y);
  for (int x = 0; x < kept; ++x) out[x] = builder.intern(colours[x]);
  if (std::uint32_t* exact = builder.exactRow(y)) {
    for (int x = 0; x < kept; ++x)
      if (out[x] == kFolded) exact[x] = colours[x];
  }
}

// Adam7: where each pass's pixels start and how far apart they lie.
constexpr std::array<std::uint32_t, 7> kPassX = {0, 4, 0, 2, 0, 1, 0};
constexpr std::array<std::uint32_t, 7> kPassDx = {8, 8, 4, 4, 2, 2, 1};

// After the pixels: the chunks up to the end chunk, each whole with its checksum right. libspng
// stops at the end chunk's type, so its checksum is looked at here: a file cut anywhere is
// refused, as a cut download should be.
void readToEnd(spng_ctx* ctx, Bytes bytes) {
  check(spng_decode_chunks(ctx), bytes);
  constexpr std::array<std::uint8_t, 4> kEndChecksum = {0xAE, 0x42, 0x60, 0x82};
  for (std::size_t pos = kSignature.size(); bytes.size() - pos >= 8;) {
    const std::uint32_t length = be32(bytes, pos);
    if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                   bytes.begin() + static_cast<std::ptrdiff_t>(pos + 8), "IEND")) {
      if (length == 0 && bytes.size() - pos >= 12 &&
          std::equal(kEndChecksum.begin(), kEndChecksum.end(),
                     bytes.begin() + static_cast<std::ptrdiff_t>(pos + 8)))
        return;
      break;
    }
    if (bytes.size() - pos - 8 < std::size_t{length} + 4) break;
    pos += std::size_t{length} + 12;
  }
  refuse("fichier tronqué");
}

// Rows for RowReader::putIndexedRows(), as many as make this many pixels (at least one): the
// block stays in the first-level cache.
constexpr std::size_t kBlockPixels = 16384;

void readBlocks(spng_ctx* ctx, RowReader& reader, PictureBuilder& builder, std::size_t rowBytes,
                Bytes bytes) {
  const auto width = static_cast<std::size_t>(builder.width());
  const int blockRows = static_cast<int>(std::max<std::size_t>(1, kBlockPixels / width));
  std::vector<std::uint8_t> block(static_cast<std::size_t>(blockRows) * rowBytes);
  for (int y0 = 0; y0 < builder.height(); y0 += blockRows) {
    const int rows = std::min(blockRows, builder.height() - y0);
    int error = 0;
    int done = 0;
    while (done < rows && error == 0) {
      error =
          spng_decode_row(ctx, block.data() + static_cast<std::size_t>(done) * rowBytes, rowBytes);
      if (error == 0 || error == SPNG_EOI) ++done;
    }
    // The rows before a damaged one first, for the refusal an earlier row has of its own.
    reader.putIndexedRows(builder, y0, done, block.data());
    if (error == SPNG_EOI) return;
    check(error, bytes);
  }
}

}  // namespace

bool looksLikePng(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && std::equal(kSignature.begin(), kSignature.begin() + 4, bytes.begin());
}

Picture decodePng(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
  if (bytes.size() < kSignature.size()) refuse("fichier tronqué");
  if (!std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
    refuse(
        "signature abîmée, sans doute par un transfert en mode texte: transférez le fichier en "
        "binaire");
  }
  const Context owner(spng_ctx_new(0));
  spng_ctx* ctx = owner.get();
  if (ctx == nullptr) throw std::bad_alloc();
  check(spng_set_png_buffer(ctx, bytes.data(), bytes.size()), bytes);
  check(spng_set_image_limits(ctx, kMaxSide, kMaxSide), bytes);
  check(spng_set_chunk_limits(ctx, kMetadataLimit, kMetadataLimit), bytes);
  // Strict as for the image data: a damaged text or profile means a damaged file.
  check(spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR), bytes);

  spng_ihdr ihdr{};
  check(spng_get_ihdr(ctx, &ihdr), bytes);
  checkSize(ihdr.width, ihdr.height);
  RowReader reader(ctx, ihdr, bytes);
  check(spng_decode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE), bytes);

  const std::uint32_t width = ihdr.width;
  const auto height = static_cast<int>(ihdr.height);
  const std::size_t rowBytes =
      (std::size_t{width} * channels(ihdr.color_type) * ihdr.bit_depth + 7) / 8;
  std::vector<std::uint8_t> row(rowBytes);
  reader.setRow(row.data());
  PictureBuilder builder(static_cast<int>(width), height, PictureBuilder::Start::Unset,
                         options.columns);
  const auto kept = static_cast<std::uint32_t>(builder.keptWidth());

  const bool interlaced = ihdr.interlace_method != SPNG_INTERLACE_NONE;
  if (!interlaced && reader.takesBlocks(kept)) {
    readBlocks(ctx, reader, builder, rowBytes, bytes);
    readToEnd(ctx, bytes);
    return std::move(builder).finish();
  }
  // Indexed rows are checked as they are read; interlaced passes here.
  const bool checkIndices = reader.paletteShort() && interlaced;
  // An interlaced picture's rows come in seven passes: their kept columns wait here, so that
  // colours are interned in the order of the picture's rows, as for any other file.
  std::vector<std::uint32_t> passes(interlaced ? std::size_t{kept} * ihdr.height : kept);

  for (std::uint32_t y = 0;; ++y) {
    spng_row_info info{};
    info.row_num = y;
    // For some interlaced pictures (1×1) the end comes with the last row of a pass, not after it.
    const int infoError = interlaced ? spng_get_row_info(ctx, &info) : 0;
    if (infoError == SPNG_EOI) break;
    check(infoError, bytes);
    // libspng ORs the bits of a pass's packed pixels into the row: what an earlier row left there
    // must go first.
    if (interlaced && ihdr.bit_depth < 8) std::fill(row.begin(), row.end(), std::uint8_t{0});
    const int error = spng_decode_row(ctx, row.data(), row.size());
    if (error != 0 && error != SPNG_EOI) refuseFor(error, bytes);
    const auto pass = static_cast<std::size_t>(interlaced ? info.pass : 6);
    if (checkIndices) reader.checkIndices(kPassX[pass], kPassDx[pass], width);
    if (interlaced) {
      reader.colours(kPassX[pass], kPassDx[pass], kept,
                     passes.data() + std::size_t{info.row_num} * kept);
    } else if (reader.indexed()) {
      reader.putIndexed(builder, static_cast<int>(y));
    } else {
      reader.colours(0, 1, kept, passes.data());
      putRow(builder, static_cast<int>(y), passes.data());
    }
    if (error == SPNG_EOI) break;
  }
  readToEnd(ctx, bytes);
  if (interlaced) {
    for (int y = 0; y < height; ++y)
      putRow(builder, y, passes.data() + static_cast<std::size_t>(y) * kept);
  }
  return std::move(builder).finish();
}

}  // namespace ky
