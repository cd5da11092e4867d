#include "picture/preview/png_writer.h"

#include <spng.h>

#include <string>
#include <string_view>

#include "picture/files/io_error.h"

namespace ky {

void PngWriter::ContextFree::operator()(spng_ctx* ctx) const {
  spng_ctx_free(ctx);
}

PngWriter::PngWriter(int width, int height, TextSink& sink)
    : ctx_(spng_ctx_new(SPNG_CTX_ENCODER)),
      sink_(&sink),
      rowBytes_(static_cast<std::size_t>(width) * 4) {
  if (!ctx_) throw IoError("mémoire insuffisante pour l'aperçu");
  check(spng_set_png_stream(ctx_.get(), &PngWriter::put, this));
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(width);
  header.height = static_cast<std::uint32_t>(height);
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  check(spng_set_ihdr(ctx_.get(), &header));
  check(spng_encode_image(ctx_.get(), nullptr, 0, SPNG_FMT_PNG,
                          SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE));
}

PngWriter::~PngWriter() = default;

void PngWriter::writeRow(const std::uint8_t* rgba) {
  const int result = spng_encode_row(ctx_.get(), rgba, rowBytes_);
  if (result != SPNG_EOI) check(result);
}

int PngWriter::put(spng_ctx*, void* user, void* data, std::size_t length) {
  auto* self = static_cast<PngWriter*>(user);
  // An exception must not cross libspng's C frames: it is kept and thrown once they are left.
  try {
    self->sink_->write(std::string_view(static_cast<const char*>(data), length));
  } catch (...) {
    self->sinkFailure_ = std::current_exception();
    return SPNG_IO_ERROR;
  }
  return 0;
}

void PngWriter::check(int error) {
  if (sinkFailure_) std::rethrow_exception(sinkFailure_);
  if (error != 0)
    throw IoError("l'aperçu PNG n'a pas pu être encodé (" + std::string(spng_strerror(error)) +
                  ")");
}

}  // namespace ky
