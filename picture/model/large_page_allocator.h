#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "platform/memory_pages.h"

namespace ky {

// Allocator for picture-sized buffers. Filling fresh memory costs a page fault per 4 KiB (about a
// millisecond per megabyte on the machines we measured), more than decoding into it; buffers of a
// few megabytes and more are therefore aligned to and marked for 2 MiB pages where the system
// offers them. Small buffers go through the ordinary allocator.
template <typename T>
class LargePageAllocator {
 public:
  using value_type = T;

  LargePageAllocator() = default;
  template <typename U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLarge) return std::allocator<T>().allocate(n);
    void* p = ::operator new (roundUp(bytes), std::align_val_t{kPage});
    platform::adviseHugePages(p, roundUp(bytes));
    return static_cast<T*>(p);
  }

  // resize() leaves new elements default-initialised (bytes unwritten), so that a buffer a
  // decoder fills entirely is not written twice; assign() and copies still set every element.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) < kLarge) {
      std::allocator<T>().deallocate(p, n);
      return;
    }
    ::operator delete (p, std::align_val_t{kPage});
  }

  template <typename U>
  bool operator==(const LargePageAllocator<U>&) const noexcept {
    return true;
  }

 private:
  static constexpr std::size_t kPage = std::size_t{2} << 20;
  static constexpr std::size_t kLarge = 2 * kPage;
  static std::size_t roundUp(std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }
};

}  // namespace ky
