#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ky {

// A failed read or write; what() is a short French reason without the file name.
class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole content of a file or stream. A regular file is mapped rather than copied: its pages
// come straight from the page cache, where reading into fresh memory costs a page fault per 4 KiB.
class InputBytes {
 public:
  InputBytes() = default;
  InputBytes(InputBytes&& other) noexcept;
  InputBytes& operator=(InputBytes&& other) noexcept;
  ~InputBytes();

  std::span<const std::uint8_t> bytes() const { return bytes_; }

  // Throws IoError, also when a stream (pipe, device) goes on past maxStreamBytes: a regular file
  // is mapped whatever its size, but a stream would have to be held in memory.
  static InputBytes readFile(const std::string& path, std::size_t maxStreamBytes);
  static InputBytes readDescriptor(int fd, std::size_t maxStreamBytes);

 private:
  void release();

  void* map_ = nullptr;
  std::size_t mapSize_ = 0;
  std::vector<std::uint8_t> buffer_;  // what a pipe or device gave
  std::span<const std::uint8_t> bytes_;
};

// Writes all of text to fd, retrying short writes. Throws IoError.
void writeAll(int fd, std::string_view text);

// Throws the IoError that tells a system error number (errno) in French.
[[noreturn]] void throwSystemError(int error);


}  // namespace ky
