#include "picture/files/input_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "picture/files/descriptor.h"
#include "picture/files/io_error.h"
#include "platform/file_calls.h"
#include "platform/memory_pages.h"

namespace ky {
namespace {

using platform::FileStatus;
using platform::FileType;

void refuseUnlessRegular(const FileStatus& info) {
  if (info.type == FileType::Directory) throwIoError(EISDIR);
  if (info.type != FileType::Regular) throw IoError(notRegularFile(info.type));
}

bool sameTime(const FileStatus& a, const FileStatus& b) {
  return a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

}  // namespace

InputBytes::InputBytes(InputBytes&& other) noexcept
    : map_(std::exchange(other.map_, nullptr)),
      mapSize_(std::exchange(other.mapSize_, 0)),
      bytes_(std::exchange(other.bytes_, {})),
      fd_(std::exchange(other.fd_, -1)),
      mapped_(other.mapped_),
      guard_(std::exchange(other.guard_, std::nullopt)) {}

InputBytes& InputBytes::operator=(InputBytes&& other) noexcept {
  if (this != &other) {
    release();
    map_ = std::exchange(other.map_, nullptr);
    mapSize_ = std::exchange(other.mapSize_, 0);
    bytes_ = std::exchange(other.bytes_, {});
    fd_ = std::exchange(other.fd_, -1);
    mapped_ = other.mapped_;
    guard_ = std::exchange(other.guard_, std::nullopt);
  }
  return *this;
}

InputBytes::~InputBytes() {
  release();
}

void InputBytes::release() noexcept {
  // The guard goes last: until the pages are unmapped a read may still fault.
  if (map_ != nullptr) {
    if (fd_ >= 0)
      platform::unmapFile(map_, mapSize_);
    else
      platform::releasePages(map_, mapSize_);
  }
  if (fd_ >= 0) platform::closeFile(fd_);
  guard_.reset();
  map_ = nullptr;
  mapSize_ = 0;
  fd_ = -1;
  bytes_ = {};
}

InputBytes InputBytes::readFile(const std::string& path, std::size_t maxBytes, FileKinds kinds) {
  if (kinds == FileKinds::Any) {
    const Descriptor fd(platform::openForReading(path));
    if (fd.get() < 0) throwIoError(errno);
    return readDescriptor(fd.get(), maxBytes);
  }
  // Refused before opening, since opening a device can act on it; then opened without waiting,
  // in case a pipe was put there since, and checked again.
  FileStatus info;
  if (platform::statusAt(path, info) != 0) throwIoError(errno);
  refuseUnlessRegular(info);
  const Descriptor fd(platform::openForReadingNow(path));
  if (fd.get() < 0) throwIoError(errno);
  if (platform::statusOf(fd.get(), info) != 0) throwIoError(errno);
  refuseUnlessRegular(info);
  return readOpen(fd.get(), info, maxBytes);
}

InputBytes InputBytes::readDescriptor(int fd, std::size_t maxBytes) {
  FileStatus info;
  if (platform::statusOf(fd, info) != 0) throwIoError(errno);
  return readOpen(fd, info, maxBytes);
}

InputBytes InputBytes::readOpen(int fd, const FileStatus& info, std::size_t maxBytes) {
  if (info.type == FileType::Directory) throwIoError(EISDIR);

  InputBytes input;
  if (info.type == FileType::Regular && info.size > 0 && input.map(fd, info, maxBytes))
    return input;
  // Pipes, devices, files that cannot be mapped.
  const bool sized = info.type == FileType::Regular && info.size <= maxBytes;
  input.readToEnd(fd, maxBytes, sized ? static_cast<std::size_t>(info.size) : 0);
  return input;
}

bool InputBytes::map(int fd, const FileStatus& info, std::size_t maxBytes) {
  const auto size = static_cast<std::size_t>(info.size);
  // Standard input may come in part-read ("(head -c 2; ky-convert -) < file"): start where the
  // descriptor stands, as read() would.
  const long long offset = platform::currentOffset(fd);
  const std::size_t start = offset > 0 ? std::min(size, static_cast<std::size_t>(offset)) : 0;
  if (size - start > maxBytes) throw IoError(inputTooLarge(maxBytes));
  // Not populated up front: a decoder working in bands faults its own rows in on each thread (the
  // kernel maps several pages a fault), which costs less than populating the file on one thread.
  void* data = platform::mapFile(fd, size);
  if (data == nullptr) return false;
  guard_ = TruncationGuard::guard(data, size);
  // Kept to see afterwards whether the file changed.
  fd_ = guard_ ? platform::duplicateFile(fd) : -1;
  if (fd_ < 0) {  // unguarded: read it instead
    platform::unmapFile(data, size);
    guard_.reset();
    return false;
  }
  map_ = data;
  mapSize_ = size;
  mapped_ = info;
  bytes_ = {static_cast<const std::uint8_t*>(data) + start, size - start};
  return true;
}

// An anonymous mapping that the kernel grows by moving its pages, never copying them: the peak is
// what was read, where a doubling vector holds the old buffer and the new one, twice as large.
void InputBytes::readToEnd(int fd, std::size_t maxBytes, std::size_t expected) {
  // One byte past the cap, to tell a stream that ends there from one that goes on; one past the
  // expected size, to see the end without growing.
  const std::size_t limit = maxBytes + 1;
  mapSize_ = std::min(std::max(std::size_t{1} << 20, expected + 1), limit);
  void* data = platform::allocatePages(mapSize_);
  if (data == nullptr) throwIoError(errno);
  map_ = data;
  std::size_t size = 0;
  for (;;) {
    if (size == mapSize_) {
      if (size == limit) throw IoError(inputTooLarge(maxBytes));
      const std::size_t grown = std::min(mapSize_ * 2, limit);
      void* moved = platform::growPages(map_, mapSize_, grown);
      if (moved == nullptr) throwIoError(errno);
      map_ = moved;
      mapSize_ = grown;
      // Huge pages where the kernel offers them: a fault per 2 MiB instead of per 4 KiB.
      platform::adviseHugePages(map_, mapSize_);
    }
    const long n = platform::readSome(fd, static_cast<std::uint8_t*>(map_) + size, mapSize_ - size);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throwIoError(errno);
    }
    size += static_cast<std::size_t>(n);
  }
  bytes_ = {static_cast<const std::uint8_t*>(map_), size};
}

bool InputBytes::changed() const {
  if (fd_ < 0) return false;
  if (guard_ && guard_->tripped()) return true;
  FileStatus now;
  if (platform::statusOf(fd_, now) != 0) return true;
  return now.size != mapped_.size || !sameTime(now, mapped_);
}

void InputBytes::checkUnchanged() const {
  if (changed()) throw IoError(std::string(kFileChanged));
}

void InputBytes::dropPages(std::span<const std::uint8_t> part) const {
  // Only a mapped file's pages come back as they were; a stream's are its only copy.
  if (fd_ < 0 || part.empty()) return;
  const auto page = static_cast<std::uintptr_t>(platform::pageSize());
  const auto start = reinterpret_cast<std::uintptr_t>(part.data());
  const std::uintptr_t from = (start + page - 1) / page * page;
  const std::uintptr_t to = (start + part.size()) / page * page;
  // Advice only: where it fails the pages stay.
  if (to > from) platform::dropFilePages(reinterpret_cast<void*>(from), to - from);
}

}  // namespace ky
