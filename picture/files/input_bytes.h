#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "picture/model/picture.h"
#include "platform/file_calls.h"
#include "platform/truncation_guard.h"

namespace ky {

// Which files a program opens by name: ky-convert reads pipes and devices as a shell tool does;
// the window opens regular files only, so that nothing it is given (a pipe with no writer,
// /dev/zero) can make it wait or fill the memory.
enum class FileKinds { Any, RegularOnly };

// The whole content of a file or stream. A regular file is mapped rather than copied: its pages
// come straight from the page cache, where reading into fresh memory costs a page fault per 4 KiB.
class InputBytes {
 public:
  // What the largest picture Ky accepts can need: 4 bytes a pixel (32 bits, or the padding of a
  // 1-pixel-wide row at any depth) plus room for headers, palette, masks, a V5 header's colour
  // profile and a gap before the pixels. Other formats compress, and Qt's readers are held to
  // the same 4 bytes a pixel. A stream past this (/dev/zero) is refused, and so is a longer file.
  static constexpr std::size_t kMaxStreamBytes =
      static_cast<std::size_t>(Picture::kMaxPixels) * 4 + (std::size_t{16} << 20);

  InputBytes() = default;
  InputBytes(InputBytes&& other) noexcept;
  InputBytes& operator=(InputBytes&& other) noexcept;
  ~InputBytes();

  std::span<const std::uint8_t> bytes() const { return bytes_; }

  // Throws IoError, also when the input is longer than maxBytes.
  static InputBytes readFile(const std::string& path, std::size_t maxBytes = kMaxStreamBytes,
                             FileKinds kinds = FileKinds::Any);
  static InputBytes readDescriptor(int fd, std::size_t maxBytes = kMaxStreamBytes);

  // Whether a mapped file was cut short, written to or replaced since it was mapped: then what
  // bytes() gave may not be the file, whole or as it was.
  bool changed() const;
  // Throws IoError when changed().
  void checkUnchanged() const;

  // Gives back the pages wholly inside part (a piece of bytes()) while the bytes stay readable: a
  // mapped file's come back from the page cache if read again. Bytes read into memory are kept.
  // Dropped on the threads that read them, the pages cost less than unmapped all at once at the
  // end.
  void dropPages(std::span<const std::uint8_t> part) const;

 private:
  // fd as statusOf() just found it.
  static InputBytes readOpen(int fd, const platform::FileStatus& info, std::size_t maxBytes);
  bool map(int fd, const platform::FileStatus& info, std::size_t maxBytes);
  // expected: the size a regular file says it has, read without growing the room (0: unknown).
  void readToEnd(int fd, std::size_t maxBytes, std::size_t expected = 0);
  void release() noexcept;

  void* map_ = nullptr;
  std::size_t mapSize_ = 0;
  std::span<const std::uint8_t> bytes_;
  // For a mapped file: its descriptor and state when mapped, and the guard against truncation.
  int fd_ = -1;
  platform::FileStatus mapped_;
  std::optional<TruncationGuard> guard_;
};

}  // namespace ky
