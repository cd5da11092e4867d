#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "io_error.h"
#include "text_sink.h"

namespace ky {

// Writes all of text to fd, retrying short writes. Throws IoError.
void writeAll(int fd, std::string_view text);

// Passes text on to a descriptor in large writes, so that a conversion can stream its text
// without holding it. Throws IoError.
class DescriptorSink final : public TextSink {
 public:
  explicit DescriptorSink(int fd);
  void write(std::string_view piece) override;
  // Writes what is still buffered; call it once the text is complete.
  void flush();

 private:
  int fd_;
  std::string buffer_;
};

// Replaces path with the text `produce` writes into its sink, so that path never holds a partial
// text: the text goes to a new file beside it, is synced, then renamed over path. On failure
// (produce's exceptions included) path is untouched and the new file is gone. An existing path
// keeps its permission bits; one that is not a regular file (a pipe, a device) is written to
// instead. Throws IoError.
void replaceFile(const std::string& path, const std::function<void(TextSink&)>& produce);

}  // namespace ky
