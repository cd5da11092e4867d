#include "platform/interrupt_cleanup.h"

#include <windows.h>

#include <atomic>
#include <cstring>

#include "platform/windows/held_interruptions.h"
#include "platform/windows/wide_text.h"

namespace ky::platform {
namespace {

// The handler runs on a thread of its own that the system starts; it reaches static storage only.
wchar_t pendingName[32768];
std::atomic<bool> pendingArmed{false};

BOOL WINAPI removePendingAndEnd(DWORD event) {
  // A watch ends after the run under way, which stays whole.
  if (interruptionsHeld() || !endsProgram(event)) return FALSE;
  if (pendingArmed.exchange(false)) ::DeleteFileW(pendingName);
  // The status cmd.exe shows for a program ended by Ctrl+C.
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

InterruptCleanup::InterruptCleanup() {
  ::SetConsoleCtrlHandler(removePendingAndEnd, TRUE);
}

InterruptCleanup::~InterruptCleanup() {
  disarm();
  ::SetConsoleCtrlHandler(removePendingAndEnd, FALSE);
}

bool InterruptCleanup::arm(const std::string& name) {
  const std::wstring wide = wideOf(name);
  if (wide.size() >= sizeof pendingName / sizeof pendingName[0]) return false;
  disarm();
  std::memcpy(pendingName, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  pendingArmed = true;
  return true;
}

void InterruptCleanup::disarm() {
  pendingArmed = false;
}

}  // namespace ky::platform
