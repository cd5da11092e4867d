#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The file calls Ky makes, with UTF-8 names and the system's descriptors. Each does what the POSIX
// call of the same purpose does: -1 (or false) with errno set on failure.
namespace ky::platform {

inline constexpr int kStandardInputFd = 0;
inline constexpr int kStandardOutputFd = 1;
inline constexpr int kStandardErrorFd = 2;

enum class FileType { Regular, Directory, Link, Fifo, CharacterDevice, BlockDevice, Socket, Other };

struct FileStatus {
  FileType type = FileType::Other;
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  long modifiedNanoseconds = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  unsigned permissions = 0;  // rwx bits and the sticky bit, never set-user-ID or set-group-ID
};

bool sameFile(const FileStatus& a, const FileStatus& b);

int openForReading(const std::string& path);
// Opened without waiting for a writer (a pipe), then blocking again.
int openForReadingNow(const std::string& path);
// Not following a link at the last name, not waiting.
int openForReadingNoFollow(const std::string& path);
int openForWriting(const std::string& path);
// A new file, failing with EEXIST when the name is taken.
int createNewFile(const std::string& path, unsigned permissions);
// A file in folder without a name until linkUnnamed(); EOPNOTSUPP where there are none.
int createUnnamedFile(const std::string& folder);
// 0 or the errno.
int linkUnnamed(int fd, const std::string& name);
int openFolder(const std::string& folder);
int closeFile(int fd);
int duplicateFile(int fd);

long readSome(int fd, void* data, std::size_t size);
// A console is written the characters of the UTF-8 text.
long writeSome(int fd, const void* data, std::size_t size);
long long currentOffset(int fd);

int statusOf(int fd, FileStatus& status);
int statusAt(const std::string& path, FileStatus& status);
int linkStatusAt(const std::string& path, FileStatus& status);
int readLink(const std::string& path, std::string& target);
// path with its folder's links, "./" and "../" resolved, spelled as the system compares names
// (in one case where it ignores case); nothing when the folder cannot be resolved.
std::optional<std::string> comparablePath(const std::string& path);
int setPermissions(int fd, unsigned permissions);
int syncFile(int fd);
// Replaces to with from at once, to's read-only mark kept; ETXTBSY when another program holds to
// open (Windows).
int renameFile(const std::string& from, const std::string& to);
int removeFile(const std::string& path);
// flock(LOCK_EX), waiting or not.
int lockExclusive(int fd, bool wait);
// The longest name folder takes, or -1.
long longestName(const std::string& folder);
// The names in folder, false when it cannot be read.
bool folderNames(const std::string& folder, std::vector<std::string>& names);
// Grows a pipe's buffer towards bytes where the system allows it.
void widenPipe(int fd, int bytes);
bool isTerminal(int fd);

}  // namespace ky::platform
