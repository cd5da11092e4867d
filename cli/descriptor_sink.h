#pragma once

#include <string>
#include <string_view>

#include "engine/text_sink.h"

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

}  // namespace ky
