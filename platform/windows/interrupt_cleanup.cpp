#include "platform/interrupt_cleanup.h"

#include <windows.h>

#include <atomic>
#include <cstring>

#include "platform/windows/held_interruptions.h"
#include "platform/windows/wide_text.h"

namespace ky::platform {
namespace {

// The handler runs on a thread of its own that the system starts; it reaches static storage only.
constexpr std::size_t kSlots = InterruptCleanup::kSlots;
wchar_t pendingNames[kSlots][32768];
std::atomic<bool> pendingArmed[kSlots]{};

BOOL WINAPI removePendingAndEnd(DWORD event) {
  // A watch ends after the run under way, which stays whole.
  if (interruptionsHeld() || !endsProgram(event)) return FALSE;
  for (std::size_t i = 0; i < kSlots; ++i)
    if (pendingArmed[i].exchange(false)) ::DeleteFileW(pendingNames[i]);
  // The status cmd.exe shows for a program ended by Ctrl+C.
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

InterruptCleanup::InterruptCleanup() {
  ::SetConsoleCtrlHandler(removePendingAndEnd, TRUE);
}

InterruptCleanup::~InterruptCleanup() {
  for (std::size_t i = 0; i < kSlots; ++i) disarm(i);
  ::SetConsoleCtrlHandler(removePendingAndEnd, FALSE);
}

bool InterruptCleanup::arm(std::size_t slot, const std::string& name) {
  const std::wstring wide = wideOf(name);
  if (slot >= kSlots || wide.size() >= sizeof pendingNames[slot] / sizeof(wchar_t)) return false;
  disarm(slot);
  std::memcpy(pendingNames[slot], wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  pendingArmed[slot] = true;
  return true;
}

void InterruptCleanup::disarm(std::size_t slot) {
  if (slot < kSlots) pendingArmed[slot] = false;
}

}  // namespace ky::platform
