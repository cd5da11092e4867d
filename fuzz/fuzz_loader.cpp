// libFuzzer target: any bytes through the format choice and its decoders (bitmaps, PNG, GIF), and
// what they accept through the conversion and the colour census. A decode must be repeatable bit
// for bit, in bands on threads too, keep the columns a decode of every column has, classifyRow
// must agree with point(), and the conversion on threads must give the text of one thread.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/conversion.h"
#include "engine/sprite_sheet.h"
#include "picture/colours/colour_census.h"
#include "picture/colours/colour_kind.h"
#include "picture/colours/diagnostic_text.h"
#include "picture/formats/picture_format.h"
#include "picture/model/picture_error.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// threaded: the text on threads (a chunk a sprite) is checked against it too.
void convert(const ky::Picture& picture, ky::SpriteSize size, bool masked, ky::TargetFormat format,
             bool threaded = false) {
  ky::ConvertSettings settings;
  settings.size = size;
  settings.masked = masked;
  settings.format = format;
  settings.sizeLines = masked;
  settings.generalName = "f";
  settings.comment = "c";
  const int count = ky::countSprites(picture, size);
  check(count >= 1);
  ky::validateSheet(picture, size, count);
  ky::ConversionObserver observer;
  // A few sprites are enough to reach every path; the rest only repeats them.
  const std::string text = ky::convertSheet(picture, std::min(count, 3), settings, observer);
  check(!text.empty());
  if (!threaded) return;
  ky::StringSink chunks(0);
  ky::convertSheet(picture, std::min(count, 3), settings, ky::ConversionThreads{2, 1}, chunks);
  check(chunks.take() == text);
}

// The warnings' census is the whole census filtered, whichever way it counted.
void census(const ky::Picture& picture, ky::SpriteSize size) {
  ky::ColourCensus whole = ky::takeCensus(picture, size);
  const ky::ColourCensus warned = ky::warningCensus(picture, size);
  check(warned.anyVisible == whole.anyVisible);
  std::erase_if(whole.colours, [](const ky::ColourCount& c) {
    return !ky::worthWarning(ky::judgeColour(c.argb).kind);
  });
  check(warned.colours == whole.colours);
  check(ky::colourWarnings(warned).size() <= ky::kWarningLines + 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  ky::Picture picture;
  try {
    picture = ky::decodePicture(bytes);
  } catch (const ky::PictureError&) {
    return 0;
  }
  check(picture.width() > 0 && picture.height() > 0);
  check(ky::decodePicture(bytes) == picture);
  const ky::Picture whole = ky::decodePicture(bytes, {.columns = std::numeric_limits<int>::max()});
  check(whole.width() == picture.width() && whole.height() == picture.height());
  for (int y = 0; y < std::min(picture.height(), 64); ++y) {
    for (int x = 0; x < picture.keptWidth(); ++x) check(whole.point(x, y) == picture.point(x, y));
  }
  // Threads are slow to start under the sanitizers: a quarter of the inputs (by their length, so
  // that a crash repeats) go through them, two bands and Graphlib's three passes on chunks.
  const bool threaded = size % 4 == 0;
  const std::int64_t pixels = std::int64_t{picture.width()} * picture.height();
  if (threaded)
    check(ky::decodePicture(bytes, {2, std::max<std::int64_t>(1, pixels / 2)}) == picture);

  std::vector<ky::PixelClass> row(static_cast<std::size_t>(std::min(picture.width(), 64)) + 8);
  for (int y = 0; y < std::min(picture.height(), 64); ++y) {
    const int n = static_cast<int>(row.size());
    picture.classifyRow(y, n, row.data());
    for (int x = 0; x < n; ++x) {
      check(row[static_cast<std::size_t>(x)] == ky::classifyPixel(picture.point(x, y)));
    }
  }

  convert(picture, ky::SpriteSize::Small, true, ky::TargetFormat::Graphlib);
  convert(picture, ky::SpriteSize::Small, false, ky::TargetFormat::Graphlib);
  convert(picture, ky::SpriteSize::Large, false, ky::TargetFormat::Graphlib, threaded);
  convert(picture, ky::SpriteSize::Large, true, ky::TargetFormat::Genlib);
  census(picture, ky::SpriteSize::Small);
  census(picture, ky::SpriteSize::Large);
  return 0;
}
