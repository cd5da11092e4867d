#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "picture.h"

namespace ky {

// The whole content of a file or stream. A regular file is mapped rather than copied: its pages
// come straight from the page cache, where reading into fresh memory costs a page fault per 4 KiB.
class InputBytes {
 public:
  // Twice the largest uncompressed bitmap the decoder accepts (32 bits a pixel): enough for any
  // picture it can decode, and reading /dev/zero stops instead of filling the memory.
  static constexpr std::size_t kMaxStreamBytes =
      2 * static_cast<std::size_t>(Picture::kMaxPixels) * 4;

  InputBytes() = default;
  InputBytes(InputBytes&& other) noexcept;
  InputBytes& operator=(InputBytes&& other) noexcept;
  ~InputBytes();

  std::span<const std::uint8_t> bytes() const { return bytes_; }

  // Throws IoError, also when a stream (pipe, device) goes on past maxStreamBytes: a regular file
  // is mapped whatever its size, but a stream would have to be held in memory.
  static InputBytes readFile(const std::string& path, std::size_t maxStreamBytes = kMaxStreamBytes);
  static InputBytes readDescriptor(int fd, std::size_t maxStreamBytes = kMaxStreamBytes);

 private:
  bool map(int fd, std::size_t size);
  void readToEnd(int fd, std::size_t maxStreamBytes);
  void release();

  void* map_ = nullptr;
  std::size_t mapSize_ = 0;
  std::vector<std::uint8_t> buffer_;  // what a pipe or device gave
  std::span<const std::uint8_t> bytes_;
};

}  // namespace ky
