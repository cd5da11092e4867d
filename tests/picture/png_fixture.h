#pragma once

// Builds PNGs in memory for tests: any colour type and depth, rows given already packed as the
// file holds them and compressed as they come, so that a picture of any size costs only its file.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace ky::test {

using PngBytes = std::vector<std::uint8_t>;

struct PngLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t depth = 8;
  std::uint8_t colourType = 6;
  bool interlaced = false;  // only declared: the rows must then be the passes' scanlines
  PngBytes palette;         // PLTE's data (RGB triples), written when not empty
  PngBytes transparency;    // tRNS's data, written when not empty
  // Scanline n's samples, packed, without the filter byte (filter 0 is written).
  std::function<PngBytes(std::uint32_t n)> row;
  std::uint32_t scanlines = 0;  // 0: height
  int idatChunks = 1;           // the compressed data split over this many IDAT chunks
};

// A chunk: length, type, data and checksum.
PngBytes pngChunk(std::string_view type, const PngBytes& data);

PngBytes makePng(const PngLayout& layout);

// The same file with `chunk` put just before the end chunk.
PngBytes withChunkBeforeEnd(PngBytes png, const PngBytes& chunk);

}  // namespace ky::test
