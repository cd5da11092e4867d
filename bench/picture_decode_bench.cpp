// Decoding a tall sprite sheet: 65,536 sprites of 16×16 (16 × 1,048,576 pixels), and 262,144 of
// them for the bitmaps, in one pass (threads 1) and in bands on every hardware thread (threads 0).

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <spng.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/parallel/task_pool.h"
#include "picture/colours/colour_census.h"
#include "picture/formats/bmp_decoder.h"
#include "picture/formats/gif_decoder.h"
#include "picture/formats/png_decoder.h"

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 16 * 65536;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// What the census benchmark tries: the usual sheet, one near miss in the last sprite (the census
// must count every pixel), nothing visible (it must read every pixel to be sure).
enum class Variant { Plain, NearMissAtEnd, Blank };

// Sprites of the four shades on a magenta background, drawn differently sprite by sprite.
std::uint32_t colourAt(int x, int y, Variant variant = Variant::Plain) {
  static constexpr std::uint32_t kColours[] = {0xFF00FF, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x000000};
  const int sprite = y / 16;
  const int r = y % 16;
  if (variant == Variant::NearMissAtEnd && x == 0 && y == kHeight - 1) return 0xBEBEBE;
  if (variant == Variant::Blank || x < 2 || x > 13 || r < 2 || r > 13) return kColours[0];
  return kColours[1 + static_cast<unsigned>((x / 3 + r / 4 + sprite) % 4)];
}

std::vector<std::uint8_t> sheet(int bpp, Variant variant = Variant::Plain, int sprites = 65536) {
  const int height = 16 * sprites;
  const std::uint32_t stride = (kWidth * static_cast<std::uint32_t>(bpp) + 31) / 32 * 4;
  const std::uint32_t palette = bpp == 8 ? 5 * 4 : 0;
  const std::uint32_t offset = 54 + palette;
  std::vector<std::uint8_t> out = {'B', 'M'};
  put32(out, offset + stride * static_cast<std::uint32_t>(height));
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, kWidth);
  put32(out, static_cast<std::uint32_t>(height));
  out.push_back(1);
  out.push_back(0);
  out.push_back(static_cast<std::uint8_t>(bpp));
  out.push_back(0);
  for (int i = 0; i < 6; ++i) put32(out, i == 4 && bpp == 8 ? 5 : 0);
  static constexpr std::uint32_t kPalette[] = {0xFF00FF, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x000000};
  if (bpp == 8) {
    for (std::uint32_t c : kPalette) put32(out, c);
  }
  out.reserve(out.size() + stride * static_cast<std::uint32_t>(height));
  for (int fileRow = 0; fileRow < height; ++fileRow) {
    const int y = height - 1 - fileRow;
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t c = colourAt(x, y, variant);
      if (bpp == 8) {
        int i = 0;
        while (kPalette[i] != c) ++i;
        out.push_back(static_cast<std::uint8_t>(i));
      } else {
        for (int k = 0; k < bpp / 8; ++k) {
          out.push_back(static_cast<std::uint8_t>(k < 3 ? c >> (8 * k) : 0));
        }
      }
    }
  }
  return out;
}

void decodeSheet(benchmark::State& state) {
  const int height = 16 * static_cast<int>(state.range(2));
  const std::vector<std::uint8_t> file =
      sheet(static_cast<int>(state.range(0)), Variant::Plain, static_cast<int>(state.range(2)));
  const int threads =
      state.range(1) == 0 ? ky::hardwareThreads() : static_cast<int>(state.range(1));
  for (auto _ : state) {
    ky::Picture picture = ky::decodeBmp(file, {threads});
    benchmark::DoNotOptimize(picture.row(0));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.size()));
  state.counters["pixels"] = static_cast<double>(kWidth) * height;
}

// The colour census ky-convert and the window take after decoding, against decoding itself.
void censusOfSheet(benchmark::State& state) {
  const auto variant = static_cast<Variant>(state.range(0));
  const ky::Picture picture = ky::decodeBmp(sheet(24, variant));
  for (auto _ : state) {
    ky::ColourCensus census = ky::warningCensus(picture, ky::SpriteSize::Small);
    benchmark::DoNotOptimize(census.colours.data());
  }
  state.counters["pixels"] = static_cast<double>(kWidth) * kHeight;
}

void wholeCensus(benchmark::State& state) {
  const ky::Picture picture = ky::decodeBmp(sheet(24));
  for (auto _ : state) {
    ky::ColourCensus census = ky::takeCensus(picture, ky::SpriteSize::Small);
    benchmark::DoNotOptimize(census.colours.data());
  }
}

// A PNG of pixels in the file's own format, written by libspng.
std::vector<std::uint8_t> encodePng(spng_ihdr ihdr, std::vector<std::uint8_t>& pixels,
                                    spng_plte* plte = nullptr) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_set_ihdr(ctx, &ihdr);
  if (plte != nullptr) spng_set_plte(ctx, plte);
  if (spng_encode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0)
    throw std::runtime_error("spng_encode_image");
  std::size_t length = 0;
  int error = 0;
  auto* buffer = static_cast<std::uint8_t*>(spng_get_png_buffer(ctx, &length, &error));
  spng_ctx_free(ctx);
  std::vector<std::uint8_t> out(buffer, buffer + length);
  std::free(buffer);
  return out;
}

// PNGs of 16 Mpx: the tall sheet above (every column kept) and a 4096 × 4096 one of the same
// sprites (32 of its columns kept), RGBA 8 as image editors save them, written by libspng.
std::vector<std::uint8_t> pngSheet(int shape) {
  const std::uint32_t width = shape == 0 ? kWidth : 4096;
  const std::uint32_t height = shape == 0 ? kHeight : 4096;
  std::vector<std::uint8_t> pixels;
  pixels.reserve(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t c = colourAt(static_cast<int>(x % 16), static_cast<int>(y + x / 16 * 16));
      pixels.insert(pixels.end(),
                    {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                     static_cast<std::uint8_t>(c), 255});
    }
  }
  return encodePng({width, height, 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 0, 0, 0}, pixels);
}

// libspng alone, the way a program usually calls it: the whole picture as RGBA 8 at once.
void libspngAlone(benchmark::State& state) {
  const std::vector<std::uint8_t> file = pngSheet(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> image;
  for (auto _ : state) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, file.data(), file.size());
    std::size_t size = 0;
    spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
    image.resize(size);
    if (spng_decode_image(ctx, image.data(), size, SPNG_FMT_RGBA8, 0) != 0)
      state.SkipWithError("spng_decode_image");
    spng_ctx_free(ctx);
    benchmark::DoNotOptimize(image.data());
  }
  state.counters["pixels"] = static_cast<double>(image.size() / 4);
}

// Ky's PNG reader on the same file: rows through libspng, the kept columns interned.
void kyPng(benchmark::State& state) {
  const std::vector<std::uint8_t> file = pngSheet(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ky::Picture picture = ky::decodePng(file);
    benchmark::DoNotOptimize(picture.row(0));
  }
}

// The tall sheet as an indexed PNG of 1, 2, 4 or 8 bits: the five colours as its palette, each
// pixel's index folded to the depth.
std::vector<std::uint8_t> palettePngSheet(int depth) {
  static constexpr std::uint32_t kColours[] = {0xFF00FF, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x000000};
  const auto entries = std::min<std::size_t>(std::size(kColours), std::size_t{1} << depth);
  const std::size_t rowBytes = (std::size_t{kWidth} * static_cast<std::size_t>(depth) + 7) / 8;
  std::vector<std::uint8_t> pixels(rowBytes * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::size_t i = 0;
      while (kColours[i] != colourAt(x, y)) ++i;
      const std::size_t bit = static_cast<std::size_t>(x * depth);
      pixels[static_cast<std::size_t>(y) * rowBytes + bit / 8] |= static_cast<std::uint8_t>(
          (i % entries) << (8 - static_cast<std::size_t>(depth) - bit % 8));
    }
  }
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{kWidth, kHeight, static_cast<std::uint8_t>(depth), SPNG_COLOR_TYPE_INDEXED, 0,
                 0,      0};
  spng_set_ihdr(ctx, &ihdr);
  spng_plte plte{};
  plte.n_entries = static_cast<std::uint32_t>(entries);
  for (std::size_t i = 0; i < entries; ++i) {
    plte.entries[i] = {static_cast<std::uint8_t>(kColours[i] >> 16),
                       static_cast<std::uint8_t>(kColours[i] >> 8),
                       static_cast<std::uint8_t>(kColours[i]), 0xFF};
  }
  return encodePng(
      {kWidth, kHeight, static_cast<std::uint8_t>(depth), SPNG_COLOR_TYPE_INDEXED, 0, 0, 0}, pixels,
      &plte);
}

// Ky's reader on an indexed sheet against libspng alone decoding the whole picture in the file's
// own format (packed indices, nothing looked up) into fresh memory, as a program decoding a file
// once does (Ky's picture is fresh too), each iteration timing both, the order alternating: the
// iteration's time is Ky's, `ratio` the median of Ky / libspng per iteration.
void palettePng(benchmark::State& state) {
  const std::vector<std::uint8_t> file = palettePngSheet(static_cast<int>(state.range(0)));
  const auto libspng = [&] {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, file.data(), file.size());
    std::size_t size = 0;
    spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size);
    const std::unique_ptr<std::uint8_t[]> image(new std::uint8_t[size]);
    if (spng_decode_image(ctx, image.get(), size, SPNG_FMT_PNG, 0) != 0)
      state.SkipWithError("spng_decode_image");
    spng_ctx_free(ctx);
    benchmark::DoNotOptimize(image.get());
  };
  const auto ky = [&] {
    ky::Picture picture = ky::decodePng(file);
    benchmark::DoNotOptimize(picture.row(0));
  };
  const auto timed = [](const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> ratios;
  double alone = 0;
  for (auto _ : state) {
    const bool kyFirst = ratios.size() % 2 == 0;
    const double first = kyFirst ? timed(ky) : timed(libspng);
    const double second = kyFirst ? timed(libspng) : timed(ky);
    const double kyTime = kyFirst ? first : second;
    const double libspngTime = kyFirst ? second : first;
    state.SetIterationTime(kyTime);
    ratios.push_back(kyTime / libspngTime);
    alone += libspngTime;
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
  state.counters["libspng_ms"] = 1000 * alone / static_cast<double>(ratios.size());
}

// The same sheet as a GIF, width × (16 Mpx / width), no side past 65,535: 512 wide, or square;
// Ky keeps 32 columns of either, but giflib still decodes them all.
int gifWrite(GifFileType* gif, const GifByteType* data, int length) {
  auto& out = *static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out.insert(out.end(), data, data + length);
  return length;
}

std::vector<std::uint8_t> gifSheet(int width) {
  static constexpr GifColorType kTable[] = {
      {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0xFF}, {0xC0, 0xC0, 0xC0}, {0x80, 0x80, 0x80}, {0, 0, 0}};
  const int height = kWidth * kHeight / width;
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, gifWrite, &error);
  ColorMapObject* map = GifMakeMapObject(8, nullptr);
  std::memcpy(map->Colors, kTable, sizeof kTable);
  EGifPutScreenDesc(gif, width, height, 3, 0, map);
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The bitmap's sprites, laid side by side across a wide sheet.
      const std::uint32_t c = colourAt(x % kWidth, y + kHeight / (width / kWidth) * (x / kWidth));
      int i = 0;
      while ((std::uint32_t{kTable[i].Red} << 16 | std::uint32_t{kTable[i].Green} << 8 |
              kTable[i].Blue) != c)
        ++i;
      line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(i);
    }
    EGifPutLine(gif, line.data(), width);
  }
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK) throw std::runtime_error("giflib could not encode");
  return out;
}

struct GifInput {
  const std::vector<std::uint8_t>* bytes;
  std::size_t pos;
};
int gifRead(GifFileType* gif, GifByteType* out, int length) {
  auto& in = *static_cast<GifInput*>(gif->UserData);
  const std::size_t n = std::min(static_cast<std::size_t>(length), in.bytes->size() - in.pos);
  std::memcpy(out, in.bytes->data() + in.pos, n);
  in.pos += n;
  return static_cast<int>(n);
}

// giflib alone: every row decoded into one buffer, nothing kept.
void giflibAlone(benchmark::State& state) {
  const std::vector<std::uint8_t> file = gifSheet(static_cast<int>(state.range(0)));
  std::vector<GifPixelType> line;
  for (auto _ : state) {
    GifInput in{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, gifRead, &error);
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    while (DGifGetRecordType(gif, &type) == GIF_OK && type != IMAGE_DESC_RECORD_TYPE) {
    }
    DGifGetImageDesc(gif);
    line.resize(static_cast<std::size_t>(gif->Image.Width));
    for (int y = 0; y < gif->Image.Height; ++y) DGifGetLine(gif, line.data(), gif->Image.Width);
    benchmark::DoNotOptimize(line.data());
    DGifCloseFile(gif, &error);
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}

void decodeGifSheet(benchmark::State& state) {
  const std::vector<std::uint8_t> file = gifSheet(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ky::Picture picture = ky::decodeGif(file);
    benchmark::DoNotOptimize(picture.row(0));
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}

}  // namespace

BENCHMARK(libspngAlone)->ArgName("tall0_square1")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(kyPng)->ArgName("tall0_square1")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(palettePng)
    ->ArgName("depth")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(giflibAlone)->ArgName("width")->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeGifSheet)->ArgName("width")->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(censusOfSheet)
    ->ArgName("plain0_near1_blank2")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(wholeCensus)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeSheet)
    ->ArgNames({"bpp", "threads", "sprites"})
    ->ArgsProduct({{24, 32, 8}, {1, 0}, {65536, 262144}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
