/*
 * Watches folders for files added, written or renamed, through overlapped directory reads, one
 * outstanding for each folder that is open. add opens a folder and starts its read; wait sleeps on
 * the folders' events, turns a finished read into changes and starts the next. An invalid handle
 * marks a folder that is absent, and wait tries on each pass to open it again. Nothing here is
 * locked, so calls on one watch must not overlap.
 */
#include "platform/folder_watch.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/windows/wide_text.h"

namespace ky::platform {
namespace {

// How often a folder that went is looked for again, and the folders watched are checked to be
// still there: a removed one may end its listening with an error or, under Wine, never.
constexpr DWORD kRetryMilliseconds = 200;

// The system writes into overlapped and buffer while a read is outstanding, so a Folder must keep
// its address and outlive that read. That is why each is allocated on its own and not held by
// value in the vector.
struct Folder {
  std::string path;
  HANDLE handle = INVALID_HANDLE_VALUE;  // none while no folder has its name
  OVERLAPPED overlapped{};
  // ReadDirectoryChangesW asks for DWORD alignment, and read() looks at the records in place.
  alignas(DWORD) char buffer[16384];
};

class DirectoryWatch final : public FolderWatch {
 public:
  ~DirectoryWatch() override {
    for (Folder* folder : folders_) {
      // Waits for the outstanding read to end; only then may the event and the buffer go.
      close(*folder);
      ::CloseHandle(folder->overlapped.hEvent);
      delete folder;
    }
  }

  int add(const std::string& path) override {
    // Paths are compared as spelled: the same string gets its old id again, another spelling of
    // the folder a new one.
    for (std::size_t id = 0; id < folders_.size(); ++id)
      if (folders_[id]->path == path) return static_cast<int>(id);
    // A single wait takes no more handles than this, and each folder brings one event.
    if (folders_.size() >= MAXIMUM_WAIT_OBJECTS) return -1;
    auto* folder = new Folder;
    folder->path = path;
    // Manual reset: the event stays set after the wait has seen it, until listen() clears it for
    // the next read.
    folder->overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (folder->overlapped.hEvent == nullptr || !open(*folder)) {
      if (folder->overlapped.hEvent != nullptr) ::CloseHandle(folder->overlapped.hEvent);
      delete folder;
      return -1;
    }
    folders_.push_back(folder);
    return static_cast<int>(folders_.size() - 1);
  }

  Outcome wait(int timeoutMilliseconds, std::vector<Change>& changes) override {
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(timeoutMilliseconds);
    for (;;) {
      // Files put into the folder before this open succeeds get no change of their own; FolderBack
      // is the only sign of them.
      for (std::size_t id = 0; id < folders_.size(); ++id)
        if (folders_[id]->handle == INVALID_HANDLE_VALUE && open(*folders_[id]))
          changes.push_back({Change::Kind::FolderBack, static_cast<int>(id), {}});
      if (!changes.empty()) return Outcome::Changes;
      std::vector<HANDLE> events;
      std::vector<std::size_t> ids;
      // Absent folders have no read to wait for, so positions in events and ids drift apart. With
      // folder 1 of 0, 1, 2 absent, ids is {0, 2}, and a wait that ends on event 1 means folder 2.
      for (std::size_t id = 0; id < folders_.size(); ++id) {
        if (folders_[id]->handle == INVALID_HANDLE_VALUE) continue;
        events.push_back(folders_[id]->overlapped.hEvent);
        ids.push_back(id);
      }
      DWORD step = kRetryMilliseconds;
      // A negative timeout waits without end and never looks at deadline. With 500 and nothing
      // happening the steps are about 200, 200 and 100 ms, then Quiet; with 0 the events are
      // polled once.
      if (timeoutMilliseconds >= 0) {
        const ULONGLONG now = ::GetTickCount64();
        const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        step = std::min(step, left);
      }
      // WaitForMultipleObjects refuses an empty list, so with every folder absent the step is
      // slept through instead.
      const DWORD got = events.empty() ? (::Sleep(step), WAIT_TIMEOUT)
                                       : ::WaitForMultipleObjects(static_cast<DWORD>(events.size()),
                                                                  events.data(), FALSE, step);
      if (got == WAIT_TIMEOUT) {
        for (std::size_t id = 0; id < folders_.size(); ++id)
          if (folders_[id]->handle != INVALID_HANDLE_VALUE && !stillThere(*folders_[id]))
            gone(static_cast<int>(id), changes);
        if (!changes.empty()) return Outcome::Changes;
        if (timeoutMilliseconds >= 0 && ::GetTickCount64() >= deadline) return Outcome::Quiet;
        continue;
      }
      if (got < WAIT_OBJECT_0 || got >= WAIT_OBJECT_0 + events.size()) return Outcome::Failed;
      const std::size_t id = ids[got - WAIT_OBJECT_0];
      read(static_cast<int>(id), changes);
      if (!changes.empty()) return Outcome::Changes;
    }
  }

 private:
  static bool listen(Folder& folder) {
    ::ResetEvent(folder.overlapped.hEvent);
    return ::ReadDirectoryChangesW(folder.handle, folder.buffer, sizeof folder.buffer, FALSE,
                                   FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                       FILE_NOTIFY_CHANGE_SIZE,
                                   nullptr, &folder.overlapped, nullptr) != 0;
  }

  // Others may remove or rename the folder while it is watched.
  static bool open(Folder& folder) {
    folder.handle =
        ::CreateFileW(wideOf(folder.path).c_str(), FILE_LIST_DIRECTORY,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (folder.handle == INVALID_HANDLE_VALUE) return false;
    // A handle is kept only with a read under way, since wait() would otherwise sleep on an event
    // that nothing sets.
    if (listen(folder)) return true;
    ::CloseHandle(folder.handle);
    folder.handle = INVALID_HANDLE_VALUE;
    return false;
  }

  // Not removed (a folder held open is removed once it is closed) and still the one its name
  // names.
  static bool stillThere(const Folder& folder) {
    FILE_STANDARD_INFO standard{};
    BY_HANDLE_FILE_INFORMATION held{};
    if (!::GetFileInformationByHandleEx(folder.handle, FileStandardInfo, &standard,
                                        sizeof standard) ||
        standard.DeletePending || standard.NumberOfLinks == 0 ||
        !::GetFileInformationByHandle(folder.handle, &held))
      return false;
    const HANDLE named = ::CreateFileW(wideOf(folder.path).c_str(), 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION now{};
    // Volume serial and file index together identify a folder, so one made anew under the old name
    // is told from the one held.
    const bool same = ::GetFileInformationByHandle(named, &now) &&
                      now.dwVolumeSerialNumber == held.dwVolumeSerialNumber &&
                      now.nFileIndexHigh == held.nFileIndexHigh &&
                      now.nFileIndexLow == held.nFileIndexLow;
    ::CloseHandle(named);
    return same;
  }

  static void close(Folder& folder) {
    if (folder.handle == INVALID_HANDLE_VALUE) return;
    ::CancelIoEx(folder.handle, &folder.overlapped);
    // Cancelling only asks. The wait (TRUE) lasts until the system has let go of buffer and
    // overlapped, which may then be reused or freed.
    DWORD ignored = 0;
    ::GetOverlappedResult(folder.handle, &folder.overlapped, &ignored, TRUE);
    ::CloseHandle(folder.handle);
    folder.handle = INVALID_HANDLE_VALUE;
  }

  // A folder removed ends its listening with an error: closed so that a new one can take its
  // name, then looked for again.
  void gone(int id, std::vector<Change>& changes) {
    Folder& folder = *folders_[static_cast<std::size_t>(id)];
    close(folder);
    // Another folder may have the name already; then FolderBack alone is reported, with no
    // FolderGone before it.
    if (open(folder)) {
      changes.push_back({Change::Kind::FolderBack, id, {}});
    } else {
      changes.push_back({Change::Kind::FolderGone, id, {}});
    }
  }

  void read(int id, std::vector<Change>& changes) {
    Folder& folder = *folders_[static_cast<std::size_t>(id)];
    DWORD size = 0;
    if (!::GetOverlappedResult(folder.handle, &folder.overlapped, &size, FALSE)) {
      gone(id, changes);
      return;
    }
    // Nothing in the buffer: more changed than it holds.
    if (size == 0) changes.push_back({Change::Kind::Saved, -1, {}});
    for (DWORD at = 0; at < size;) {
      // FileNameLength counts bytes and the name has no terminator: 12 bytes are 6 UTF-16 units.
      const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(folder.buffer + at);
      // Removals and old names of renamed files add nothing, so changes may stay empty and wait()
      // goes round again.
      if (record->Action == FILE_ACTION_ADDED || record->Action == FILE_ACTION_MODIFIED ||
          record->Action == FILE_ACTION_RENAMED_NEW_NAME)
        changes.push_back(
            {Change::Kind::Saved, id,
             utf8Of(std::wstring_view(record->FileName, record->FileNameLength / sizeof(WCHAR)))});
      if (record->NextEntryOffset == 0) break;
      at += record->NextEntryOffset;
    }
    // Last, because the new read writes over the records just walked.
    if (!listen(folder)) gone(id, changes);
  }

  // Owned here. An id is a position in this vector, so entries are never erased or reordered, not
  // even for a folder that is gone.
  std::vector<Folder*> folders_;
};

}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::start() {
  return std::make_unique<DirectoryWatch>();
}

}  // namespace ky::platform
