/*
 * Wraps the kernel's page calls: anonymous memory that can be taken, grown and given back, and
 * files mapped for reading. A mapping call that fails gives null instead of MAP_FAILED.
 */
#include "platform/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace ky::platform {

std::size_t pageSize() {
  return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

void* allocatePages(std::size_t size) {
  void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return data == MAP_FAILED ? nullptr : data;
}

// The kernel moves the pages, never copies them.
void* growPages(void* pages, std::size_t size, std::size_t grown) {
  // The range may change its address, so after success the old pointer is dead; after a failure
  // the old mapping stands and is still the caller's to release.
  void* moved = ::mremap(pages, size, grown, MREMAP_MAYMOVE);
  return moved == MAP_FAILED ? nullptr : moved;
}

void releasePages(void* pages, std::size_t size) {
  ::munmap(pages, size);
}

void adviseHugePages(void* data, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  ::madvise(data, size, MADV_HUGEPAGE);  // advice only: failure changes nothing
#else
  (void)data;
  (void)size;
#endif
}

void dropFilePages(void* from, std::size_t size) {
  ::madvise(from, size, MADV_DONTNEED);  // advice only: where it fails the pages stay
}

void* mapFile(int fd, std::size_t size) {
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  return data == MAP_FAILED ? nullptr : data;
}

void unmapFile(void* data, std::size_t size) {
  ::munmap(data, size);
}

}  // namespace ky::platform
