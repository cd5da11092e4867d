#include "platform/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace ky::platform {
namespace {

// A handler can only reach static storage; each name is prepared in a slot of its own before it
// is armed, and the handler does nothing but unlink the armed ones and die of the same signal.
constexpr std::array<int, 3> kFatalSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kSlots = InterruptCleanup::kSlots;
char pendingNames[kSlots][4096];
volatile sig_atomic_t pendingArmed[kSlots] = {};
std::array<struct sigaction, kFatalSignals.size()> previous{};

void removePendingAndDie(int signal) {
  for (std::size_t i = 0; i < kSlots; ++i)
    if (pendingArmed[i] != 0) ::unlink(pendingNames[i]);
  // SA_RESETHAND has put the default action back.
  ::raise(signal);
}

}  // namespace

InterruptCleanup::InterruptCleanup() {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = removePendingAndDie;
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
    sigemptyset(&action.sa_mask);
    ::sigaction(kFatalSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler != SIG_IGN) ::sigaction(kFatalSignals[i], &action, nullptr);
  }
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

void InterruptCleanup::disarm(std::size_t slot) {
  if (slot < kSlots) pendingArmed[slot] = 0;
}

}  // namespace ky::platform
