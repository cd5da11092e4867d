#pragma once

#include <cstddef>

// Memory straight from the system, in whole pages.
namespace ky::platform {

std::size_t pageSize();
// Zeroed, readable and writable; nullptr with errno set when there is none.
void* allocatePages(std::size_t size);
// The pages moved to a larger block (contents kept), nullptr with errno set on failure.
void* growPages(void* pages, std::size_t size, std::size_t grown);
void releasePages(void* pages, std::size_t size);
// Advice only: 2 MiB pages where the system offers them.
void adviseHugePages(void* data, std::size_t size);
// Advice only: the pages of a mapped file may go, to come back from the file if read again.
void dropFilePages(void* from, std::size_t size);

// A file's pages mapped readable, nullptr where it cannot be; unmapFile gives them back.
void* mapFile(int fd, std::size_t size);
void unmapFile(void* data, std::size_t size);

}  // namespace ky::platform
