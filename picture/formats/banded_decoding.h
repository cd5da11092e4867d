#pragma once

#include <cstdint>
#include <functional>

#include "engine/parallel/task_pool.h"
#include "picture/model/colour_interner.h"
#include "picture/model/picture_builder.h"

namespace ky {

// How a picture is decoded: the columns it keeps, and how its rows may be split among threads.
struct DecodeOptions {
  int threads = 1;
  // The fewest pixels a band holds: below twice that a picture is decoded in one go, since
  // starting threads would cost more than they save.
  std::int64_t bandPixels = std::int64_t{1} << 18;
  // The columns kept (Picture::keptWidth()): what the sprites read, unless more are asked for.
  int columns = Picture::kKeptColumns;
  // The threads already started, when there are; the conversion then runs on the same.
  TaskPool* pool = nullptr;
};

// Rows first .. end-1 of a picture being built, decoded apart from the others (on a thread of
// its own): it writes the whole picture's rows, but interns colours on its own, in the band's own
// order of first appearance, until decodeInBands() gives them their entries in the whole picture.
class BandBuilder {
 public:
  BandBuilder(PictureBuilder& whole, int first, int end)
      : pixels_(whole.row(0)),
        width_(whole.width()),
        kept_(whole.keptWidth()),
        first_(first),
        end_(end) {}

  int width() const { return width_; }
  int keptWidth() const { return kept_; }
  int first() const { return first_; }
  int end() const { return end_; }
  std::uint8_t* row(int y) {
    return pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(kept_);
  }
  // A band keeps no exact colours: one whose colours overflow the palette is decoded again with
  // the whole picture.
  std::uint32_t* exactRow(int) { return nullptr; }
  std::uint8_t intern(std::uint32_t argb) { return colours_.intern(argb); }
  const ColourInterner& colours() const { return colours_; }

 private:
  std::uint8_t* pixels_;
  int width_;
  int kept_;
  int first_;
  int end_;
  ColourInterner colours_;
};

// Decodes whole's rows in bands on up to options.threads threads, decodeBand(band) filling each
// band's rows, and gives the colours the entries one pass over the rows from the top would have
// given them. Returns false, whole's colours untouched, when it did not: a picture too small to
// pay for threads, more colours than the palette holds, or a band that threw PictureError. The
// caller then decodes in one go, which also reports the file's first fault. Other exceptions
// (std::bad_alloc) propagate.
bool decodeInBands(PictureBuilder& whole, const DecodeOptions& options,
                   const std::function<void(BandBuilder&)>& decodeBand);

}  // namespace ky
