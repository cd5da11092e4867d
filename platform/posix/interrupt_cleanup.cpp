#include "platform/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace ky::platform {
namespace {

// A handler can only reach static storage; the name is prepared before it is armed, and the
// handler does nothing but unlink it and die of the same signal.
constexpr std::array<int, 3> kFatalSignals = {SIGINT, SIGTERM, SIGHUP};
char pendingName[4096];
volatile sig_atomic_t pendingArmed = 0;
std::array<struct sigaction, kFatalSignals.size()> previous{};

void removePendingAndDie(int signal) {
  if (pendingArmed != 0) ::unlink(pendingName);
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
  disarm();
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    ::sigaction(kFatalSignals[i], &previous[i], nullptr);
}

bool InterruptCleanup::arm(const std::string& name) {
  if (name.size() >= sizeof pendingName) return false;
  disarm();
  std::memcpy(pendingName, name.c_str(), name.size() + 1);
  pendingArmed = 1;
  return true;
}

void InterruptCleanup::disarm() {
  pendingArmed = 0;
}

}  // namespace ky::platform
