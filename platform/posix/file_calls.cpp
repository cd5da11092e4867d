/*
 * Carries out the file calls with POSIX and Linux system calls, mostly one for each, and leaves
 * errno as the system set it. Descriptors opened here are close-on-exec, so a program started
 * later does not inherit them. The status calls differ in how they find the file, then share
 * fill() to translate the result. Reads and writes are passed straight on, so the caller has to
 * deal with short counts and EINTR.
 */
#include "platform/file_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

#include "platform/path_names.h"
#include "platform/path_separators.h"

namespace ky::platform {
namespace {

FileType typeOf(mode_t mode) {
  if (S_ISREG(mode)) return FileType::Regular;
  if (S_ISDIR(mode)) return FileType::Directory;
  if (S_ISLNK(mode)) return FileType::Link;
  if (S_ISFIFO(mode)) return FileType::Fifo;
  if (S_ISCHR(mode)) return FileType::CharacterDevice;
  if (S_ISBLK(mode)) return FileType::BlockDevice;
  if (S_ISSOCK(mode)) return FileType::Socket;
  return FileType::Other;
}

void fill(const struct stat& info, FileStatus& status) {
  status.type = typeOf(info.st_mode);
  // A negative size would turn into a huge number when made unsigned, so it counts as 0.
  status.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  status.modifiedSeconds = info.st_mtim.tv_sec;
  status.modifiedNanoseconds = info.st_mtim.tv_nsec;
  status.device = info.st_dev;
  status.inode = info.st_ino;
  // Drops the file type and the set-ID bits: mode 0104755 gives 0755.
  status.permissions = info.st_mode & 01777;
}

}  // namespace

bool sameFile(const FileStatus& a, const FileStatus& b) {
  // Inode numbers are unique only within one device, so both must match.
  return a.device == b.device && a.inode == b.inode;
}

int openForReading(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int openForReadingNow(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // O_NONBLOCK lets the open of a pipe return before there is a writer; it is cleared so that
  // later reads wait for data.
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int openForReadingNoFollow(const std::string& path) {
  // Only a link at the last name is refused; links among the folders before it are followed. The
  // descriptor stays non-blocking, unlike that of openForReadingNow().
  return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

int openForWriting(const std::string& path) {
  // Neither creates nor truncates: the file must exist, and its old contents stay until written
  // over.
  return ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
}

int createNewFile(const std::string& path, unsigned permissions) {
  // O_EXCL makes the check and the creation one step, so two programs cannot both create the name.
  // The umask still applies to permissions.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
}

int createUnnamedFile(const std::string& folder) {
#ifdef O_TMPFILE
  // Without O_EXCL, which here would forbid giving the file a name later.
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
  (void)folder;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// Linking by descriptor needs a privilege; the /proc path of the descriptor does not.
int linkUnnamed(int fd, const std::string& name) {
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  // The /proc entry is itself a symbolic link, so AT_SYMLINK_FOLLOW is needed to reach the open
  // file. A name already taken is not replaced but gives EEXIST.
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                          : errno;
}

int openFolder(const std::string& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int closeFile(int fd) {
  return ::close(fd);
}

int duplicateFile(int fd) {
  // The copy shares its file offset with fd.
  return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

long readSome(int fd, void* data, std::size_t size) {
  return ::read(fd, data, size);
}

long writeSome(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}

long long currentOffset(int fd) {
  return ::lseek(fd, 0, SEEK_CUR);
}

int statusOf(int fd, FileStatus& status) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return -1;
  fill(info, status);
  return 0;
}

int statusAt(const std::string& path, FileStatus& status) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  fill(info, status);
  return 0;
}

int linkStatusAt(const std::string& path, FileStatus& status) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return -1;
  fill(info, status);
  return 0;
}

int readLink(const std::string& path, std::string& target) {
  std::array<char, 4096> link{};
  const ssize_t n = ::readlink(path.c_str(), link.data(), link.size() - 1);
  if (n < 0) return -1;
  // readlink() adds no terminating null, so the length comes from its result.
  target.assign(link.data(), static_cast<std::size_t>(n));
  return 0;
}

std::optional<std::string> comparablePath(const std::string& path) {
  std::array<char, PATH_MAX> folder{};
  // Only the folder is resolved, so the last name need not exist yet, and a link there is kept as
  // it is.
  if (::realpath(folderOf(path).c_str(), folder.data()) == nullptr) return std::nullopt;
  return std::string(folder.data()) + "/" + nameOf(path);
}

int setPermissions(int fd, unsigned permissions) {
  return ::fchmod(fd, permissions);
}

int syncFile(int fd) {
  return ::fsync(fd);
}

int renameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

int removeFile(const std::string& path) {
  return ::unlink(path.c_str());
}

int lockExclusive(int fd, bool wait) {
  // Without waiting, a lock held elsewhere fails with EWOULDBLOCK.
  return ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
}

long longestName(const std::string& folder) {
  return ::pathconf(folder.c_str(), _PC_NAME_MAX);
}

// Adds to what names already holds, in the order the system lists them, "." and ".." included.
bool folderNames(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return true;
}

void widenPipe(int fd, int bytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
  const int size = ::fcntl(fd, F_GETPIPE_SZ);
  // Never shrinks a pipe, and a refusal is ignored since the old buffer still works.
  if (size >= 0 && size < bytes) ::fcntl(fd, F_SETPIPE_SZ, bytes);
}

bool isTerminal(int fd) {
  return ::isatty(fd) == 1;
}

}  // namespace ky::platform

namespace ky::platform {

const std::string_view kPathSeparators = "/";

}  // namespace ky::platform
