#pragma once

#include <cstddef>
#include <optional>

namespace ky {

// A mapped file that another program cuts short kills the reader with SIGBUS at the first page
// past the new end. While a guard lives, a fault in its range instead maps a page of zeros there
// and the read goes on; tripped() then says the bytes read are not the file's.
//
// The signal handler is process-wide: it is installed when the first guard is made and the one
// found before it is put back when the last goes. Faults outside every guarded range are passed
// on to that previous handler (or end the program as they would have).
class TruncationGuard {
 public:
  // A guard for [begin, begin + size), or none when too many are alive at once.
  static std::optional<TruncationGuard> guard(const void* begin, std::size_t size);

  TruncationGuard(TruncationGuard&& other) noexcept;
  TruncationGuard& operator=(TruncationGuard&& other) noexcept;
  ~TruncationGuard();

  bool tripped() const;

 private:
  explicit TruncationGuard(int slot) : slot_(slot) {}
  void release() noexcept;

  int slot_ = -1;
};

}  // namespace ky
