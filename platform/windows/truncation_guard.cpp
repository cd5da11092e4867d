#include "platform/truncation_guard.h"

#include <utility>

namespace ky {

// Nothing is mapped on Windows (see mapFile), so nothing is guarded.
std::optional<TruncationGuard> TruncationGuard::guard(const void* begin, std::size_t size) {
  (void)begin;
  (void)size;
  return std::nullopt;
}

TruncationGuard::TruncationGuard(TruncationGuard&& other) noexcept
    : slot_(std::exchange(other.slot_, -1)) {}

TruncationGuard& TruncationGuard::operator=(TruncationGuard&& other) noexcept {
  slot_ = std::exchange(other.slot_, -1);
  return *this;
}

TruncationGuard::~TruncationGuard() = default;

bool TruncationGuard::tripped() const {
  return false;
}

void TruncationGuard::release() noexcept {
  slot_ = -1;
}

}  // namespace ky
