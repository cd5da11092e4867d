#include "cli/descriptor_sink.h"

#include <cerrno>

#include "picture/files/io_error.h"
#include "platform/file_calls.h"

namespace ky {
namespace {

// Large enough that the system calls do not show, small enough to stay in the cache.
constexpr std::size_t kSinkBuffer = 1 << 20;
// Pieces this large (chunks made on threads) go out as they are: copying them into the buffer
// would cost more than the system call it saves.
constexpr std::size_t kDirectPiece = 64 << 10;
// A pipe this large takes a chunk in one write where the default 64 KiB wakes the reader for
// every 16 pages; the system's limit for unprivileged users is 1 MiB by default.
constexpr int kPipeBytes = 1 << 20;

}  // namespace

void writeAll(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const long n = platform::writeSome(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwIoError(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

DescriptorSink::DescriptorSink(int fd) : fd_(fd) {
  // A pipe that cannot grow works as it is.
  platform::widenPipe(fd, kPipeBytes);
  buffer_.reserve(kSinkBuffer);
}

void DescriptorSink::write(std::string_view piece) {
  if (piece.size() >= kDirectPiece || buffer_.size() + piece.size() > kSinkBuffer) {
    flush();
    if (piece.size() >= kDirectPiece) {
      writeAll(fd_, piece);
      return;
    }
  }
  buffer_.append(piece);
}

void DescriptorSink::flush() {
  writeAll(fd_, buffer_);
  buffer_.clear();
}

}  // namespace ky
