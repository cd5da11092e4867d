#pragma once

#include "platform/file_calls.h"

namespace ky {

// An open file descriptor, closed when it goes; -1 holds none.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) platform::closeFile(fd_);
  }
  int get() const { return fd_; }
  // Hands the descriptor over, no longer closed here.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now so that a late write error (some file systems report them only here) is seen.
  int close() {
    const int result = platform::closeFile(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

}  // namespace ky
