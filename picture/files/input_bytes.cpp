#include "picture/files/input_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "picture/files/descriptor.h"
#include "picture/files/io_error.h"

namespace ky {
namespace {

void refuseUnlessRegular(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) throwIoError(EISDIR);
  if (!S_ISREG(info.st_mode)) throw IoError(notRegularFile(info.st_mode));
}

bool sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Huge pages where the kernel offers them: a fault per 2 MiB instead of per 4 KiB.
void adviseHugePages(void* data, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  ::madvise(data, size, MADV_HUGEPAGE);  // advice only: failure changes nothing
#endif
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
  if (map_ != nullptr) ::munmap(map_, mapSize_);
  if (fd_ >= 0) ::close(fd_);
  guard_.reset();
  map_ = nullptr;
  mapSize_ = 0;
  fd_ = -1;
  bytes_ = {};
}

InputBytes InputBytes::readFile(const std::string& path, std::size_t maxBytes, FileKinds kinds) {
  if (kinds == FileKinds::Any) {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throwIoError(errno);
    return readDescriptor(fd.get(), maxBytes);
  }
  // Refused before opening, since opening a device can act on it; then opened without waiting,
  // in case a pipe was put there since, and checked again.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throwIoError(errno);
  refuseUnlessRegular(info);
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) throwIoError(errno);
  if (::fstat(fd.get(), &info) != 0) throwIoError(errno);
  refuseUnlessRegular(info);
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return readOpen(fd.get(), info, maxBytes);
}

InputBytes InputBytes::readDescriptor(int fd, std::size_t maxBytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) throwIoError(errno);
  return readOpen(fd, info, maxBytes);
}

InputBytes InputBytes::readOpen(int fd, const struct stat& info, std::size_t maxBytes) {
  if (S_ISDIR(info.st_mode)) throwIoError(EISDIR);

  InputBytes input;
  if (S_ISREG(info.st_mode) && info.st_size > 0 && input.map(fd, info, maxBytes)) return input;
  // Pipes, devices, files that cannot be mapped.
  input.readToEnd(fd, maxBytes);
  return input;
}

bool InputBytes::map(int fd, const struct stat& info, std::size_t maxBytes) {
  const auto size = static_cast<std::size_t>(info.st_size);
  // Standard input may come in part-read ("(head -c 2; ky-convert -) < file"): start where the
  // descriptor stands, as read() would.
  const off_t offset = ::lseek(fd, 0, SEEK_CUR);
  const std::size_t start = offset > 0 ? std::min(size, static_cast<std::size_t>(offset)) : 0;
  if (size - start > maxBytes) throw IoError(inputTooLarge(maxBytes));
  // Not populated up front: a decoder working in bands faults its own rows in on each thread (the
  // kernel maps several pages a fault), which costs less than populating the file on one thread.
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) return false;
  guard_ = TruncationGuard::guard(data, size);
  // Kept to see afterwards whether the file changed.
  fd_ = guard_ ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  map_ = data;
  mapSize_ = size;
  if (fd_ < 0) {  // unguarded: read it instead
    release();
    return false;
  }
  mapped_ = info;
  bytes_ = {static_cast<const std::uint8_t*>(data) + start, size - start};
  return true;
}

// An anonymous mapping that the kernel grows by moving its pages, never copying them: the peak is
// what was read, where a doubling vector holds the old buffer and the new one, twice as large.
void InputBytes::readToEnd(int fd, std::size_t maxBytes) {
  // One byte past the cap, to tell a stream that ends there from one that goes on.
  const std::size_t limit = maxBytes + 1;
  mapSize_ = std::min<std::size_t>(std::size_t{1} << 20, limit);
  void* data =
      ::mmap(nullptr, mapSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) throwIoError(errno);
  map_ = data;
  std::size_t size = 0;
  for (;;) {
    if (size == mapSize_) {
      if (size == limit) throw IoError(inputTooLarge(maxBytes));
      const std::size_t grown = std::min(mapSize_ * 2, limit);
      void* moved = ::mremap(map_, mapSize_, grown, MREMAP_MAYMOVE);
      if (moved == MAP_FAILED) throwIoError(errno);
      map_ = moved;
      mapSize_ = grown;
      adviseHugePages(map_, mapSize_);
    }
    const ssize_t n = ::read(fd, static_cast<std::uint8_t*>(map_) + size, mapSize_ - size);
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
  struct stat now {};
  if (::fstat(fd_, &now) != 0) return true;
  return now.st_size != mapped_.st_size || !sameTime(now.st_mtim, mapped_.st_mtim);
}

void InputBytes::checkUnchanged() const {
  if (changed()) throw IoError(std::string(kFileChanged));
}

void InputBytes::dropPages(std::span<const std::uint8_t> part) const {
  // Only a mapped file's pages come back as they were; a stream's are its only copy.
  if (fd_ < 0 || part.empty()) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(part.data());
  const std::uintptr_t from = (start + page - 1) / page * page;
  const std::uintptr_t to = (start + part.size()) / page * page;
  // Advice only: where it fails the pages stay.
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace ky
