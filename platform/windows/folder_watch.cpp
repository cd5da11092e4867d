#include "platform/folder_watch.h"

#include <windows.h>

#include <atomic>
#include <cerrno>

#include "platform/windows/held_interruptions.h"
#include "platform/windows/wide_text.h"

namespace ky::platform {
namespace {

// Set by the console's handler, which runs on a thread of its own: the wait sees it there.
HANDLE interruption = nullptr;

BOOL WINAPI holdInterruption(DWORD event) {
  if (!endsProgram(event)) return FALSE;
  ::SetEvent(interruption);
  // Closing the console ends the process once the handler returns: the run under way ends first.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) ::Sleep(INFINITE);
  return TRUE;
}

struct Folder {
  HANDLE handle = INVALID_HANDLE_VALUE;
  OVERLAPPED overlapped{};
  alignas(DWORD) char buffer[16384];
};

class DirectoryWatch final : public FolderWatch {
 public:
  explicit DirectoryWatch(HANDLE interrupted) : interrupted_(interrupted) {}
  ~DirectoryWatch() override {
    for (Folder* folder : folders_) {
      ::CancelIoEx(folder->handle, &folder->overlapped);
      DWORD ignored = 0;
      ::GetOverlappedResult(folder->handle, &folder->overlapped, &ignored, TRUE);
      ::CloseHandle(folder->overlapped.hEvent);
      ::CloseHandle(folder->handle);
      delete folder;
    }
    ::SetConsoleCtrlHandler(holdInterruption, FALSE);
    ::CloseHandle(interrupted_);
    interruption = nullptr;
  }

  int add(const std::string& path) override {
    if (folders_.size() >= MAXIMUM_WAIT_OBJECTS - 1) return -1;
    auto* folder = new Folder;
    folder->handle =
        ::CreateFileW(wideOf(path).c_str(), FILE_LIST_DIRECTORY,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    folder->overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (folder->handle == INVALID_HANDLE_VALUE || folder->overlapped.hEvent == nullptr ||
        !listen(*folder)) {
      if (folder->handle != INVALID_HANDLE_VALUE) ::CloseHandle(folder->handle);
      if (folder->overlapped.hEvent != nullptr) ::CloseHandle(folder->overlapped.hEvent);
      delete folder;
      return -1;
    }
    folders_.push_back(folder);
    return static_cast<int>(folders_.size() - 1);
  }

  Outcome wait(int timeoutMilliseconds, std::vector<Change>& changes) override {
    std::vector<HANDLE> events{interrupted_};
    for (Folder* folder : folders_) events.push_back(folder->overlapped.hEvent);
    const DWORD got = ::WaitForMultipleObjects(
        static_cast<DWORD>(events.size()), events.data(), FALSE,
        timeoutMilliseconds < 0 ? INFINITE : static_cast<DWORD>(timeoutMilliseconds));
    if (got == WAIT_TIMEOUT) return Outcome::Quiet;
    if (got == WAIT_OBJECT_0) return Outcome::Interrupted;
    if (got < WAIT_OBJECT_0 + 1 || got >= WAIT_OBJECT_0 + events.size()) return Outcome::Failed;
    const std::size_t index = got - WAIT_OBJECT_0 - 1;
    Folder& folder = *folders_[index];
    DWORD size = 0;
    if (!::GetOverlappedResult(folder.handle, &folder.overlapped, &size, FALSE))
      return Outcome::Failed;
    // Nothing in the buffer: more changed than it holds.
    if (size == 0) changes.push_back({-1, {}});
    for (DWORD at = 0; at < size;) {
      const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(folder.buffer + at);
      if (record->Action == FILE_ACTION_ADDED || record->Action == FILE_ACTION_MODIFIED ||
          record->Action == FILE_ACTION_RENAMED_NEW_NAME)
        changes.push_back(
            {static_cast<int>(index),
             utf8Of(std::wstring_view(record->FileName, record->FileNameLength / sizeof(WCHAR)))});
      if (record->NextEntryOffset == 0) break;
      at += record->NextEntryOffset;
    }
    return listen(folder) ? Outcome::Changes : Outcome::Failed;
  }

 private:
  static bool listen(Folder& folder) {
    ::ResetEvent(folder.overlapped.hEvent);
    return ::ReadDirectoryChangesW(folder.handle, folder.buffer, sizeof folder.buffer, FALSE,
                                   FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                       FILE_NOTIFY_CHANGE_SIZE,
                                   nullptr, &folder.overlapped, nullptr) != 0;
  }

  HANDLE interrupted_;
  std::vector<Folder*> folders_;
};

}  // namespace

bool endsProgram(unsigned long event) {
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

bool interruptionsHeld() {
  return interruption != nullptr;
}

std::unique_ptr<FolderWatch> FolderWatch::start() {
  const HANDLE interrupted = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (interrupted == nullptr) return nullptr;
  interruption = interrupted;
  if (!::SetConsoleCtrlHandler(holdInterruption, TRUE)) {
    ::CloseHandle(interrupted);
    interruption = nullptr;
    return nullptr;
  }
  return std::make_unique<DirectoryWatch>(interrupted);
}

}  // namespace ky::platform
