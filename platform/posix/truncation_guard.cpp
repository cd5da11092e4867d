#include "platform/truncation_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace ky {
namespace {

// A signal handler can only reach process-wide state: the guarded ranges, read lock-free by the
// handler, and the handler that was there before. The mutex orders making and dropping guards.
struct Slot {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> tripped{false};
  bool used = false;  // under the mutex
};

struct Registry {
  std::array<Slot, 16> slots;
  std::mutex mutex;
  int active = 0;
  struct sigaction previous {};
  std::uintptr_t pageSize = 4096;
};

constinit Registry gRegistry;

Registry& registry() {
  return gRegistry;
}

// What the handler before ours would have done with a fault that is not a guarded file's.
void passOn(int signal, siginfo_t* info, void* context) {
  const struct sigaction& previous = registry().previous;
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
    return;
  }
  // The default action: once the handler returns, the faulting access runs again and ends the
  // program as it would have without us.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(signal, &fallback, nullptr);
}

void onBusError(int signal, siginfo_t* info, void* context) {
  Registry& r = registry();
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Slot& slot : r.slots) {
    if (at < slot.begin.load(std::memory_order_acquire) ||
        at >= slot.end.load(std::memory_order_acquire))
      continue;
    const std::uintptr_t page = at & ~(r.pageSize - 1);
    // The system call itself: safe in a handler where the library's mmap is not promised to be,
    // and out of sight of a sanitizer's wrapper, which would take the kernel's swap of the page
    // for a store racing with the threads reading it. Every argument a long, as the kernel
    // reads them.
    if (::syscall(SYS_mmap, page, r.pageSize, long{PROT_READ},
                  long{MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED}, -1L, 0L) != -1) {
      slot.tripped.store(true, std::memory_order_release);
      return;
    }
  }
  passOn(signal, info, context);
}

bool handlerIsOurs() {
  struct sigaction current {};
  ::sigaction(SIGBUS, nullptr, &current);
  return (current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == &onBusError;
}

}  // namespace

std::optional<TruncationGuard> TruncationGuard::guard(const void* begin, std::size_t size) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  for (std::size_t i = 0; i < r.slots.size(); ++i) {
    Slot& slot = r.slots[i];
    if (slot.used) continue;
    if (r.active == 0) {
      r.pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
      struct sigaction ours {};
      ours.sa_sigaction = &onBusError;
      ours.sa_flags = SA_SIGINFO;
      sigemptyset(&ours.sa_mask);
      if (::sigaction(SIGBUS, &ours, &r.previous) != 0) return std::nullopt;
    }
    ++r.active;
    slot.used = true;
    slot.tripped.store(false);
    const auto at = reinterpret_cast<std::uintptr_t>(begin);
    slot.begin.store(at, std::memory_order_release);
    slot.end.store(at + size, std::memory_order_release);
    return TruncationGuard(static_cast<int>(i));
  }
  return std::nullopt;
}

TruncationGuard::TruncationGuard(TruncationGuard&& other) noexcept
    : slot_(std::exchange(other.slot_, -1)) {}

TruncationGuard& TruncationGuard::operator=(TruncationGuard&& other) noexcept {
  if (this != &other) {
    release();
    slot_ = std::exchange(other.slot_, -1);
  }
  return *this;
}

TruncationGuard::~TruncationGuard() {
  release();
}

bool TruncationGuard::tripped() const {
  return slot_ >= 0 &&
         registry().slots[static_cast<std::size_t>(slot_)].tripped.load(std::memory_order_acquire);
}

void TruncationGuard::release() noexcept {
  if (slot_ < 0) return;
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  Slot& slot = r.slots[static_cast<std::size_t>(slot_)];
  slot.end.store(0, std::memory_order_release);
  slot.begin.store(0, std::memory_order_release);
  slot.used = false;
  slot_ = -1;
  // Put the previous handler back unless someone replaced ours meanwhile.
  if (--r.active == 0 && handlerIsOurs()) ::sigaction(SIGBUS, &r.previous, nullptr);
}

}  // namespace ky
