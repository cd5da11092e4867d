#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>

#include "descriptor.h"

namespace ky {
namespace {

std::string parentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string randomSuffix() {
  std::random_device device;
  const std::uint64_t value = (std::uint64_t{device()} << 32) ^ device();
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string suffix(16, '0');
  for (int i = 0; i < 16; ++i)
    suffix[static_cast<std::size_t>(i)] = kDigits[(value >> (4 * i)) & 15];
  return suffix;
}

}  // namespace

void writeAll(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwIoError(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

namespace {
// Large enough that the system calls do not show, small enough to stay in the cache.
constexpr std::size_t kSinkBuffer = 1 << 20;
// Pieces this large (chunks made on threads) go out as they are: copying them into the buffer
// would cost more than the system call it saves.
constexpr std::size_t kDirectPiece = 64 << 10;
}  // namespace

DescriptorSink::DescriptorSink(int fd) : fd_(fd) {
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

void replaceFile(const std::string& path, const std::function<void(TextSink&)>& produce) {
  if (path.empty() || path.back() == '/') throwIoError(EISDIR);
  const std::string folder = parentOf(path);

  struct stat target {};
  const bool exists = ::stat(path.c_str(), &target) == 0;
  if (exists && S_ISDIR(target.st_mode)) throwIoError(EISDIR);
  if (exists && !S_ISREG(target.st_mode)) {
    // A pipe or device (-o /dev/stdout, a FIFO a script reads) is written to, never replaced.
    Descriptor stream(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (stream.get() < 0) throwIoError(errno);
    DescriptorSink sink(stream.get());
    produce(sink);
    sink.flush();
    if (stream.close() != 0) throwIoError(errno);
    return;
  }

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = folder + "/." + baseOf(path) + ".ky-" + randomSuffix();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) throwIoError(errno);
  }
  if (fd < 0) throwIoError(EEXIST);
  Descriptor file(fd);

  try {
    if (exists && S_ISREG(target.st_mode) && ::fchmod(file.get(), target.st_mode & 07777) != 0) {
      throwIoError(errno);
    }
    DescriptorSink sink(file.get());
    produce(sink);
    sink.flush();
    if (::fsync(file.get()) != 0) throwIoError(errno);
    if (file.close() != 0) throwIoError(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) throwIoError(errno);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }

  // The rename is durable only once the folder is synced; the text is complete either way.
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace ky
