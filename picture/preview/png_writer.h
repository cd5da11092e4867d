#pragma once

#include <cstdint>
#include <exception>
#include <memory>

#include "engine/text_sink.h"

struct spng_ctx;

namespace ky {

// An 8-bit RGBA PNG made a row at a time with libspng's encoder and handed to a sink as it is
// made, so that no more than a row is held. Throws IoError when the encoder fails; the sink's own
// exceptions pass through.
class PngWriter {
 public:
  PngWriter(int width, int height, TextSink& sink);
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // The next row: width × 4 bytes, red, green, blue, alpha. The last one ends the file.
  void writeRow(const std::uint8_t* rgba);

 private:
  static int put(spng_ctx* ctx, void* user, void* data, std::size_t length);
  void check(int error);

  struct ContextFree {
    void operator()(spng_ctx* ctx) const;
  };
  std::unique_ptr<spng_ctx, ContextFree> ctx_;
  TextSink* sink_;
  std::size_t rowBytes_;
  std::exception_ptr sinkFailure_;  // thrown by the sink inside libspng's callback
};

}  // namespace ky
