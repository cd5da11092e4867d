#include "platform/file_calls.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>

#include "platform/path_separators.h"
#include "platform/windows/wide_text.h"

namespace ky::platform {

const std::string_view kPathSeparators = "/\\";

namespace {

HANDLE handleOf(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// A C runtime descriptor for the handle, binary, so that read and write pass bytes as they are.
int descriptorOf(HANDLE handle, int flags) {
  if (handle == INVALID_HANDLE_VALUE) return failWithLastError();
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

// Others may read, write, rename and delete a picture while it is read: an editor saving.
HANDLE openShared(const std::string& path, DWORD access, DWORD creation, DWORD flags = 0) {
  return ::CreateFileW(wideOf(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, creation,
                       FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

constexpr std::int64_t kUnixEpoch = 116444736000000000;  // 1970 in 100 ns since 1601

void fillTime(const FILETIME& time, FileStatus& status) {
  const std::int64_t ticks =
      static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime) -
      kUnixEpoch;
  status.modifiedSeconds = ticks / 10000000;
  status.modifiedNanoseconds = static_cast<long>(ticks % 10000000 * 100);
}

int statusOfHandle(HANDLE handle, FileStatus& status) {
  status = {};
  ::SetLastError(NO_ERROR);
  switch (::GetFileType(handle)) {
    case FILE_TYPE_PIPE:
      status.type = FileType::Fifo;
      return 0;
    case FILE_TYPE_CHAR:
      status.type = FileType::CharacterDevice;
      return 0;
    case FILE_TYPE_DISK:
      break;
    default:
      if (::GetLastError() != NO_ERROR) return failWithLastError();
      return 0;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) {
    // Wine refuses it for a file it was handed as standard input; size and time still come.
    LARGE_INTEGER size{};
    FILETIME written{};
    if (!::GetFileSizeEx(handle, &size) || !::GetFileTime(handle, nullptr, nullptr, &written))
      return failWithLastError();
    status.type = FileType::Regular;
    status.size = static_cast<std::uint64_t>(size.QuadPart);
    fillTime(written, status);
    status.permissions = 0666;
    return 0;
  }
  const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.type = folder ? FileType::Directory : FileType::Regular;
  status.size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  fillTime(info.ftLastWriteTime, status);
  status.device = info.dwVolumeSerialNumber;
  status.inode = std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  status.permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  return 0;
}

bool isFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(wideOf(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool sameFile(const FileStatus& a, const FileStatus& b) {
  return a.device == b.device && a.inode == b.inode;
}

int openForReading(const std::string& path) {
  const int fd = descriptorOf(openShared(path, GENERIC_READ, OPEN_EXISTING), _O_RDONLY);
  // Windows refuses a folder as it refuses a right; say which it is, as Linux does.
  if (fd < 0 && errno == EACCES && isFolder(path)) errno = EISDIR;
  return fd;
}

int openForReadingNow(const std::string& path) {
  return openForReading(path);
}

int openForReadingNoFollow(const std::string& path) {
  return openForReading(path);
}

int openForWriting(const std::string& path) {
  return descriptorOf(openShared(path, GENERIC_WRITE, OPEN_EXISTING), _O_WRONLY);
}

// Shared for deleting too: Ctrl+C's handler removes it while it is open.
int createNewFile(const std::string& path, unsigned permissions) {
  (void)permissions;
  return descriptorOf(openShared(path, GENERIC_WRITE, CREATE_NEW), _O_WRONLY);
}

int createUnnamedFile(const std::string& folder) {
  (void)folder;
  errno = EOPNOTSUPP;
  return -1;
}

int linkUnnamed(int fd, const std::string& name) {
  (void)fd;
  (void)name;
  return EOPNOTSUPP;
}

int openFolder(const std::string& folder) {
  (void)folder;
  errno = EOPNOTSUPP;
  return -1;
}

int closeFile(int fd) {
  return ::_close(fd);
}

int duplicateFile(int fd) {
  return ::_dup(fd);
}

long readSome(int fd, void* data, std::size_t size) {
  const auto n = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
  return ::_read(fd, data, n);
}

namespace {

// How much of text ends on a whole UTF-8 character: a console is given characters, never a
// piece of one.
std::size_t wholeCharacters(const char* text, std::size_t size) {
  std::size_t end = size;
  std::size_t back = 0;
  while (end > 0 && back < 4 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80) {
    --end;
    ++back;
  }
  if (end == 0) return size;
  const auto lead = static_cast<unsigned char>(text[end - 1]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return back + 1 >= length ? size : end - 1;
}

}  // namespace

long writeSome(int fd, const void* data, std::size_t size) {
  const HANDLE handle = handleOf(fd);
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) {
    const auto* text = static_cast<const char*>(data);
    std::size_t whole = wholeCharacters(text, std::min<std::size_t>(size, 1 << 20));
    if (whole == 0) whole = size;
    const std::wstring wide = wideOf(std::string_view(text, whole));
    DWORD written = 0;
    for (std::size_t at = 0; at < wide.size(); at += written) {
      if (!::WriteConsoleW(handle, wide.data() + at, static_cast<DWORD>(wide.size() - at), &written,
                           nullptr))
        return failWithLastError();
    }
    return static_cast<long>(whole);
  }
  const auto n = static_cast<unsigned>(std::min<std::size_t>(size, 1 << 30));
  return ::_write(fd, data, n);
}

long long currentOffset(int fd) {
  return ::_lseeki64(fd, 0, SEEK_CUR);
}

int statusOf(int fd, FileStatus& status) {
  const HANDLE handle = handleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  return statusOfHandle(handle, status);
}

int statusAt(const std::string& path, FileStatus& status) {
  // No access asked: a file another program holds without sharing is still seen.
  const HANDLE handle = openShared(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return failWithLastError();
  const int result = statusOfHandle(handle, status);
  ::CloseHandle(handle);
  return result;
}

int linkStatusAt(const std::string& path, FileStatus& status) {
  return statusAt(path, status);
}

int readLink(const std::string& path, std::string& target) {
  (void)path;
  (void)target;
  errno = EINVAL;
  return -1;
}

// NTFS compares names without case, as CharUpperBuffW folds them (near enough its own table).
std::optional<std::string> comparablePath(const std::string& path) {
  const std::wstring wide = wideOf(path);
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::nullopt;
  std::wstring full(size, L'\0');
  const DWORD got = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (got == 0 || got >= size) return std::nullopt;
  full.resize(got);
  ::CharUpperBuffW(full.data(), got);
  return utf8Of(full);
}

// The read-only mark is carried over by renameFile.
int setPermissions(int fd, unsigned permissions) {
  (void)fd;
  (void)permissions;
  return 0;
}

int syncFile(int fd) {
  return ::_commit(fd);
}

int renameFile(const std::string& from, const std::string& to) {
  const std::wstring source = wideOf(from);
  const std::wstring target = wideOf(to);
  // A read-only target is replaced as on Linux, where the folder's rights decide, and the new
  // file is read-only in its turn.
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  const bool readOnly =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) ::SetFileAttributesW(target.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  if (!::MoveFileExW(source.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = ::GetLastError();
    if (readOnly) ::SetFileAttributesW(target.c_str(), attributes);
    errno = errnoOf(error);
    // Refused as a right (Wine) or a sharing (Windows): ETXTBSY when another program holds the
    // target open without letting it be deleted.
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
      const HANDLE probe = openShared(to, DELETE, OPEN_EXISTING);
      if (probe != INVALID_HANDLE_VALUE)
        ::CloseHandle(probe);
      else if (::GetLastError() == ERROR_SHARING_VIOLATION)
        errno = ETXTBSY;
    }
    return -1;
  }
  if (readOnly) {
    const DWORD now = ::GetFileAttributesW(target.c_str());
    if (now != INVALID_FILE_ATTRIBUTES)
      ::SetFileAttributesW(target.c_str(), now | FILE_ATTRIBUTE_READONLY);
  }
  return 0;
}

int removeFile(const std::string& path) {
  return ::DeleteFileW(wideOf(path).c_str()) ? 0 : failWithLastError();
}

// A byte far past any end stands for the whole file: Windows' locks bar reading and writing
// what they cover, and go with the handle as flock's go with the descriptor.
int lockExclusive(int fd, bool wait) {
  const HANDLE handle = handleOf(fd);
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFE;
  at.OffsetHigh = 0x7FFFFFFF;
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  return ::LockFileEx(handle, flags, 0, 1, 0, &at) ? 0 : failWithLastError();
}

long longestName(const std::string& folder) {
  (void)folder;
  return 255;
}

bool folderNames(const std::string& folder, std::vector<std::string>& names) {
  WIN32_FIND_DATAW found{};
  const HANDLE find = ::FindFirstFileW(wideOf(folder + "/*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    names.push_back(utf8Of(found.cFileName));
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  return true;
}

void widenPipe(int fd, int bytes) {
  (void)fd;
  (void)bytes;
}

bool isTerminal(int fd) {
  DWORD mode = 0;
  const HANDLE handle = handleOf(fd);
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace ky::platform
