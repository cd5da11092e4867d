#include "input_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include "descriptor.h"
#include "io_error.h"

namespace ky {

InputBytes::InputBytes(InputBytes&& other) noexcept
    : map_(std::exchange(other.map_, nullptr)),
      mapSize_(std::exchange(other.mapSize_, 0)),
      buffer_(std::move(other.buffer_)),
      bytes_(std::exchange(other.bytes_, {})) {}

InputBytes& InputBytes::operator=(InputBytes&& other) noexcept {
  if (this != &other) {
    release();
    map_ = std::exchange(other.map_, nullptr);
    mapSize_ = std::exchange(other.mapSize_, 0);
    buffer_ = std::move(other.buffer_);
    bytes_ = std::exchange(other.bytes_, {});
  }
  return *this;
}

InputBytes::~InputBytes() {
  release();
}

void InputBytes::release() {
  if (map_ != nullptr) ::munmap(map_, mapSize_);
  map_ = nullptr;
  mapSize_ = 0;
  buffer_ = {};
  bytes_ = {};
}

InputBytes InputBytes::readFile(const std::string& path, std::size_t maxStreamBytes) {
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throwIoError(errno);
  return readDescriptor(fd.get(), maxStreamBytes);
}

InputBytes InputBytes::readDescriptor(int fd, std::size_t maxStreamBytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) throwIoError(errno);
  if (S_ISDIR(info.st_mode)) throwIoError(EISDIR);

  InputBytes input;
  if (S_ISREG(info.st_mode) && info.st_size > 0 &&
      input.map(fd, static_cast<std::size_t>(info.st_size)))
    return input;
  // Pipes, devices, files that cannot be mapped.
  input.readToEnd(fd, maxStreamBytes);
  return input;
}

bool InputBytes::map(int fd, std::size_t size) {
  // Standard input may come in part-read ("(head -c 2; ky-convert -) < file"): start where the
  // descriptor stands, as read() would.
  const off_t offset = ::lseek(fd, 0, SEEK_CUR);
  const std::size_t start = offset > 0 ? std::min(size, static_cast<std::size_t>(offset)) : 0;
  // Not populated up front: a decoder working in bands faults its own rows in on each thread (the
  // kernel maps several pages a fault), which costs less than populating the file on one thread.
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) return false;
  map_ = data;
  mapSize_ = size;
  bytes_ = {static_cast<const std::uint8_t*>(data) + start, size - start};
  return true;
}

void InputBytes::readToEnd(int fd, std::size_t maxStreamBytes) {
  constexpr std::size_t kChunk = 1 << 20;
  std::size_t size = 0;
  try {
    for (;;) {
      if (size > maxStreamBytes) throw IoError(inputTooLarge(maxStreamBytes));
      if (buffer_.size() - size < kChunk) buffer_.resize(size + kChunk);
      const ssize_t n = ::read(fd, buffer_.data() + size, buffer_.size() - size);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        throwIoError(errno);
      }
      size += static_cast<std::size_t>(n);
    }
  } catch (const std::bad_alloc&) {
    throwIoError(ENOMEM);
  }
  buffer_.resize(size);
  bytes_ = buffer_;
}

}  // namespace ky
