#include "tests/picture/png_fixture.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace ky::test {
namespace {

void put32(PngBytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

PngBytes deflated(const PngLayout& layout) {
  z_stream z{};
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) throw std::runtime_error("deflateInit");
  PngBytes out;
  PngBytes buffer(1 << 16);
  const std::uint32_t scanlines = layout.scanlines != 0 ? layout.scanlines : layout.height;
  for (std::uint32_t n = 0; n <= scanlines; ++n) {
    PngBytes in;
    if (n < scanlines) {
      in.push_back(0);
      const PngBytes samples = layout.row(n);
      in.insert(in.end(), samples.begin(), samples.end());
    }
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(in.size());
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, n < scanlines ? Z_NO_FLUSH : Z_FINISH);
      out.insert(out.end(), buffer.begin(), buffer.end() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

}  // namespace

PngBytes pngChunk(std::string_view type, const PngBytes& data) {
  PngBytes out;
  put32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + 4, static_cast<uInt>(data.size() + 4));
  put32(out, static_cast<std::uint32_t>(crc));
  return out;
}

PngBytes makePng(const PngLayout& layout) {
  PngBytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PngBytes header;
  put32(header, layout.width);
  put32(header, layout.height);
  header.insert(header.end(),
                {layout.depth, layout.colourType, 0, 0, std::uint8_t{layout.interlaced}});
  const auto append = [&out](const PngBytes& chunk) {
    out.insert(out.end(), chunk.begin(), chunk.end());
  };
  append(pngChunk("IHDR", header));
  if (!layout.palette.empty()) append(pngChunk("PLTE", layout.palette));
  if (!layout.transparency.empty()) append(pngChunk("tRNS", layout.transparency));
  const PngBytes data = deflated(layout);
  const std::size_t parts = static_cast<std::size_t>(std::max(1, layout.idatChunks));
  const std::size_t part = (data.size() + parts - 1) / parts;
  for (std::size_t at = 0; at < data.size() || at == 0; at += part) {
    const std::size_t end = std::min(data.size(), at + part);
    append(pngChunk("IDAT", PngBytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                                     data.begin() + static_cast<std::ptrdiff_t>(end))));
    if (end == data.size()) break;
  }
  append(pngChunk("IEND", {}));
  return out;
}

PngBytes withChunkBeforeEnd(PngBytes png, const PngBytes& chunk) {
  png.insert(png.end() - 12, chunk.begin(), chunk.end());
  return png;
}

}  // namespace ky::test
