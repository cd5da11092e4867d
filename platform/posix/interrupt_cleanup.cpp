#include "platform/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace ky::platform {
namespace {

// A handler can only reach static storage; each name is prepared in a slot of its own before it
// is armed, and the handler does nothing but unlink the armed ones and end the program.
constexpr std::array<int, 3> kFatalSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kSlots = InterruptCleanup::kSlots;
char pendingNames[kSlots][4096];
volatile sig_atomic_t pendingArmed[kSlots] = {};
// -1: die of the signal.
volatile sig_atomic_t endStatus = -1;
std::array<struct sigaction, kFatalSignals.size()> previous{};

void removePendingAndEnd(int signal) {
  for (std::size_t i = 0; i < kSlots; ++i)
    if (pendingArmed[i] != 0) ::unlink(pendingNames[i]);
  if (endStatus >= 0) ::_exit(endStatus);
  // SA_RESETHAND has put the default action back.
  ::raise(signal);
}

// The handler for signal, unless it was ignored or is the handler already.
void handle(int signal, int flags, struct sigaction* before) {
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  if (before != nullptr) *before = now;
  if (now.sa_handler == SIG_IGN || now.sa_handler == removePendingAndEnd) return;
  struct sigaction action {};
  action.sa_handler = removePendingAndEnd;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

InterruptCleanup::InterruptCleanup() {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    handle(kFatalSignals[i], static_cast<int>(SA_RESETHAND | SA_NODEFER), &previous[i]);
}

InterruptCleanup::~InterruptCleanup() {
  for (std::size_t i = 0; i < kSlots; ++i) disarm(i);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    ::sigaction(kFatalSignals[i], &previous[i], nullptr);
}

bool InterruptCleanup::arm(std::size_t slot, const std::string& name) {
  if (slot >= kSlots || name.size() >= sizeof pendingNames[slot]) return false;
  disarm(slot);
  std::memcpy(pendingNames[slot], name.c_str(), name.size() + 1);
  pendingArmed[slot] = 1;
  return true;
}

// An open file is unlinked as any other.
void InterruptCleanup::holdOpen(std::size_t slot, int fd) {
  (void)slot;
  (void)fd;
}

void InterruptCleanup::disarm(std::size_t slot) {
  if (slot < kSlots) pendingArmed[slot] = 0;
}

void endOnInterruption(int status) {
  endStatus = status;
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : kFatalSignals) {
    handle(signal, 0, nullptr);
    sigaddset(&ending, signal);
  }
  // Held back by whoever started the program, they would never come.
  ::pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
}

}  // namespace ky::platform
