#include "platform/memory_pages.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

namespace ky::platform {

std::size_t pageSize() {
  SYSTEM_INFO info{};
  ::GetSystemInfo(&info);
  return info.dwPageSize;
}

void* allocatePages(std::size_t size) {
  void* data = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (data == nullptr) errno = ENOMEM;
  return data;
}

// Windows cannot move pages: they are copied.
void* growPages(void* pages, std::size_t size, std::size_t grown) {
  void* moved = allocatePages(grown);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, pages, size);
  releasePages(pages, size);
  return moved;
}

void releasePages(void* pages, std::size_t size) {
  (void)size;
  ::VirtualFree(pages, 0, MEM_RELEASE);
}

void adviseHugePages(void* data, std::size_t size) {
  (void)data;
  (void)size;
}

void dropFilePages(void* from, std::size_t size) {
  (void)from;
  (void)size;
}

// Files are read rather than mapped: Windows refuses to cut a mapped file short, so a mapping
// would hold off the editor saving the picture that --watch waits for.
void* mapFile(int fd, std::size_t size) {
  (void)fd;
  (void)size;
  return nullptr;
}

void unmapFile(void* data, std::size_t size) {
  (void)data;
  (void)size;
}

}  // namespace ky::platform
