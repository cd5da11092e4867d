#include "platform/interrupt_cleanup.h"

#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstring>

#include "platform/windows/wide_text.h"

namespace ky::platform {
namespace {

// The handler runs on a thread of its own that the system starts; it reaches static storage only.
constexpr std::size_t kSlots = InterruptCleanup::kSlots;
wchar_t pendingNames[kSlots][32768];
std::atomic<bool> pendingArmed[kSlots]{};
std::atomic<int> pendingOpen[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
// -1: the status cmd.exe shows for a program ended by Ctrl+C.
std::atomic<int> endStatus{-1};

// Whether a console event is one that ends a program: Ctrl+C, Ctrl+Break, the console closed,
// the session ending.
bool endsProgram(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return true;
    default:
      return false;
  }
}

BOOL WINAPI removePendingAndEnd(DWORD event) {
  if (!endsProgram(event)) return FALSE;
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (!pendingArmed[i].exchange(false)) continue;
    // Removed while open, a file would stay until it is closed, which the end may not do.
    const int fd = pendingOpen[i];
    const intptr_t handle = fd >= 0 ? ::_get_osfhandle(fd) : -1;
    if (handle != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle));
    ::DeleteFileW(pendingNames[i]);
  }
  const int status = endStatus;
  // Not ExitProcess: it stops the other threads wherever they are, then runs the C runtime's
  // ending, which waits for a lock one of them may hold. Everything is written straight out.
  ::TerminateProcess(::GetCurrentProcess(),
                     status >= 0 ? static_cast<UINT>(status) : STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

InterruptCleanup::InterruptCleanup() {
  if (endStatus < 0) ::SetConsoleCtrlHandler(removePendingAndEnd, TRUE);
}

InterruptCleanup::~InterruptCleanup() {
  for (std::size_t i = 0; i < kSlots; ++i) disarm(i);
  if (endStatus < 0) ::SetConsoleCtrlHandler(removePendingAndEnd, FALSE);
}

bool InterruptCleanup::arm(std::size_t slot, const std::string& name) {
  const std::wstring wide = wideOf(name);
  if (slot >= kSlots || wide.size() >= sizeof pendingNames[slot] / sizeof(wchar_t)) return false;
  disarm(slot);
  std::memcpy(pendingNames[slot], wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  pendingArmed[slot] = true;
  return true;
}

void InterruptCleanup::holdOpen(std::size_t slot, int fd) {
  if (slot < kSlots) pendingOpen[slot] = fd;
}

void InterruptCleanup::disarm(std::size_t slot) {
  if (slot >= kSlots) return;
  pendingArmed[slot] = false;
  pendingOpen[slot] = -1;
}

// Ctrl+C ignored when the program started (SetConsoleCtrlHandler(NULL, TRUE), inherited) reaches
// no handler and stays ignored.
void endOnInterruption(int status) {
  endStatus = status;
  ::SetConsoleCtrlHandler(removePendingAndEnd, TRUE);
}

}  // namespace ky::platform
