#include "platform/process_setup.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include <bit>

#include "platform/file_calls.h"
#include "platform/windows/wide_text.h"

namespace ky::platform {

void prepareProcess() {
  // Text mode would write "\r\n" as "\r\r\n" and stop reading a binary picture at its first ^Z.
  for (const int fd : {kStandardInputFd, kStandardOutputFd, kStandardErrorFd})
    ::_setmode(fd, _O_BINARY);
  // No dialog box for a failing drive or a crash: a console program says it and goes on.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}

// argv is in the ANSI code page, where a name outside it is lost: the command line is read again
// in UTF-16.
std::vector<std::string> programArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(utf8Of(wide[i]));
  ::LocalFree(wide);
  return args;
}

int usableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 0;
  return std::popcount(static_cast<std::uint64_t>(process));
}

int otherRunningTasks() {
  return -1;
}

bool addressSpaceLimited() {
  return false;
}

}  // namespace ky::platform
