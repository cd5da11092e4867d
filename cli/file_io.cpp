#include "file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "descriptor.h"

namespace ky {
namespace {

std::string reasonFor(int error) {
  switch (error) {
    case ENOENT:
      return "fichier ou dossier introuvable";
    case EACCES:
    case EPERM:
      return "permission refusée";
    case EISDIR:
      return "c'est un dossier";
    case ENOTDIR:
      return "un élément du chemin n'est pas un dossier";
    case ENOSPC:
      return "plus de place sur le disque";
    case EDQUOT:
      return "quota de disque dépassé";
    case EROFS:
      return "système de fichiers en lecture seule";
    case EFBIG:
      return "fichier trop gros";
    case ENOMEM:
      return "mémoire insuffisante";
    case EIO:
      return "erreur d'entrée-sortie";
    case EBADF:
      return "descripteur fermé";
    default:
      return "erreur système " + std::to_string(error) + " (" + std::strerror(error) + ")";
  }
}

[[noreturn]] void fail(int error) { throwSystemError(error); }

}  // namespace

void throwSystemError(int error) { throw IoError(reasonFor(error)); }

InputBytes::InputBytes(InputBytes&& other) noexcept
    : map_(other.map_),
      mapSize_(other.mapSize_),
      buffer_(std::move(other.buffer_)),
      bytes_(other.bytes_) {
  other.map_ = nullptr;
  other.mapSize_ = 0;
  other.bytes_ = {};
}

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

InputBytes::~InputBytes() { release(); }

void InputBytes::release() {
  if (map_ != nullptr) ::munmap(map_, mapSize_);
  map_ = nullptr;
  mapSize_ = 0;
  buffer_ = {};
  bytes_ = {};
}

InputBytes InputBytes::readFile(const std::string& path, std::size_t maxStreamBytes) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) fail(errno);
  return readDescriptor(fd.get(), maxStreamBytes);
}

InputBytes InputBytes::readDescriptor(int fd, std::size_t maxStreamBytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail(errno);
  if (S_ISDIR(info.st_mode)) fail(EISDIR);

  InputBytes input;
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    // Standard input may come in part-read ("(head -c 2; ky-convert -) < file"): start where the
    // descriptor stands, as read() would.
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    const std::size_t start = offset > 0 ? std::min(size, static_cast<std::size_t>(offset)) : 0;
    // Populated at once: one call instead of a fault per few pages as the decoder reads.
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (map != MAP_FAILED) {
      input.map_ = map;
      input.mapSize_ = size;
      input.bytes_ = {static_cast<const std::uint8_t*>(map) + start, size - start};
      return input;
    }
  }

  // Pipes, devices, files that cannot be mapped: read until the end.
  constexpr std::size_t kChunk = 1 << 20;
  std::size_t size = 0;
  try {
    for (;;) {
      if (size > maxStreamBytes) {
        throw IoError("entrée trop grande (plus de " + std::to_string(maxStreamBytes >> 20) +
                      " Mio)");
      }
      if (input.buffer_.size() - size < kChunk) input.buffer_.resize(size + kChunk);
      const ssize_t n = ::read(fd, input.buffer_.data() + size, input.buffer_.size() - size);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(errno);
      }
      size += static_cast<std::size_t>(n);
    }
  } catch (const std::bad_alloc&) {
    fail(ENOMEM);
  }
  input.buffer_.resize(size);
  input.bytes_ = input.buffer_;
  return input;
}

void writeAll(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace ky
