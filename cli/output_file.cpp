#include "cli/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <new>
#include <optional>
#include <random>

#include "cli/diagnostics.h"
#include "picture/files/descriptor.h"
#include "picture/files/io_error.h"

namespace ky {
namespace {

// Large enough that the system calls do not show, small enough to stay in the cache.
constexpr std::size_t kSinkBuffer = 1 << 20;
// Pieces this large (chunks made on threads) go out as they are: copying them into the buffer
// would cost more than the system call it saves.
constexpr std::size_t kDirectPiece = 64 << 10;

std::string parentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string randomSuffix() {
  std::random_device device;
  const std::uint64_t value = (std::uint64_t{device()} << 32) ^ device();
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string suffix(16, '0');
  for (int i = 0; i < 16; ++i)
    suffix[static_cast<std::size_t>(i)] = kDigits[(value >> (4 * i)) & 15];
  return suffix;
}

// ---- the named temporary file's removal on a signal --------------------------------------------
// A handler can only reach static storage; the name is prepared before it is armed, and the
// handler does nothing but unlink it and die of the same signal.

constexpr std::array<int, 3> kFatalSignals = {SIGINT, SIGTERM, SIGHUP};
char pendingName[4096];
volatile sig_atomic_t pendingArmed = 0;

void removePendingAndDie(int signal) {
  if (pendingArmed != 0) ::unlink(pendingName);
  // SA_RESETHAND has put the default action back.
  ::raise(signal);
}

// While it lives, the three signals remove the name it is armed with; the dispositions before it
// (an ignored SIGHUP under nohup stays ignored) come back afterwards.
class SignalCleanup {
 public:
  SignalCleanup() {
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
      struct sigaction action {};
      action.sa_handler = removePendingAndDie;
      action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
      sigemptyset(&action.sa_mask);
      ::sigaction(kFatalSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler != SIG_IGN) ::sigaction(kFatalSignals[i], &action, nullptr);
    }
  }
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;
  ~SignalCleanup() {
    disarm();
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
      ::sigaction(kFatalSignals[i], &previous_[i], nullptr);
  }
  // False when the name does not fit the prepared room.
  bool arm(const std::string& name) {
    if (name.size() >= sizeof pendingName) return false;
    disarm();
    std::memcpy(pendingName, name.c_str(), name.size() + 1);
    pendingArmed = 1;
    return true;
  }
  void disarm() { pendingArmed = 0; }

 private:
  std::array<struct sigaction, kFatalSignals.size()> previous_{};
};

// ---- where the text goes
// -------------------------------------------------------------------------

// The descriptor a path names, for /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N: such
// a "file" is whatever the caller's descriptor is, written at its own offset (>> appends).
std::optional<int> descriptorNamed(const std::string& path) {
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(folder) || path.size() == folder.size()) continue;
    int fd = -1;
    const char* end = path.data() + path.size();
    const auto [at, error] = std::from_chars(path.data() + folder.size(), end, fd);
    if (error == std::errc() && at == end) return fd;
  }
  return std::nullopt;
}

struct Target {
  std::string path;                 // the file itself, links followed
  std::optional<int> fd;            // a descriptor to write to instead
  std::optional<struct stat> info;  // when the file exists
};

// Follows links one at a time, a relative one from its own folder, as the system would.
Target resolve(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    if (const auto fd = descriptorNamed(path)) return {path, fd, std::nullopt};
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) return {path, std::nullopt, std::nullopt};
      throwIoError(errno);
    }
    if (!S_ISLNK(info.st_mode)) return {path, std::nullopt, info};
    std::array<char, 4096> link{};
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size() - 1);
    if (n < 0) throwIoError(errno);
    const std::string target(link.data(), static_cast<std::size_t>(n));
    path = target.starts_with('/') ? target : parentOf(path) + "/" + target;
  }
  throwIoError(ELOOP);
}

void writeThrough(int fd, const std::function<void(TextSink&)>& produce) {
  DescriptorSink sink(fd);
  produce(sink);
  sink.flush();
}

// A file of its own in the folder, without a name until linkIn(): if the process dies, it goes.
std::optional<int> openUnnamed(const std::string& folder) {
#ifdef O_TMPFILE
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) return fd;
  // Not offered here: the named way. Other errors would hit the named file too.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throwIoError(errno);
#endif
  (void)folder;
  return std::nullopt;
}

// Gives the unnamed file a name; 0 or the errno. Linking by descriptor needs a privilege; the
// /proc path of the descriptor does not.
int linkIn(int fd, const std::string& name) {
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                          : errno;
}

// The unnamed file's name beside the target, armed for the signals until the rename.
std::string nameUnnamed(int fd, const std::string& folder, const std::string& base,
                        SignalCleanup& cleanup) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = folder + "/." + base + ".ky-" + randomSuffix();
    if (!cleanup.arm(name)) throwIoError(ENAMETOOLONG);
    const int error = linkIn(fd, name);
    if (error == 0) return name;
    cleanup.disarm();
    if (error != EEXIST) throwIoError(error);
  }
  throwIoError(EEXIST);
}

int openNamed(const std::string& folder, const std::string& base, std::string& temp,
              SignalCleanup& cleanup) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp = folder + "/." + base + ".ky-" + randomSuffix();
    // Armed before the file exists: a signal in between removes a name that is not there.
    if (!cleanup.arm(temp)) throwIoError(ENAMETOOLONG);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    cleanup.disarm();
    if (errno != EEXIST) throwIoError(errno);
  }
  throwIoError(EEXIST);
}

// The new text is made beside the target, so a folder that takes no new file fails first.
int openTemporary(const std::string& folder, const std::string& base, std::string& temp,
                  SignalCleanup& cleanup, std::optional<int>& unnamed) {
  try {
    unnamed = openUnnamed(folder);
    return unnamed ? *unnamed : openNamed(folder, base, temp, cleanup);
  } catch (const OutputError&) {
    throw;
  } catch (const IoError& e) {
    throw OutputError(folder, "impossible d'y créer le fichier temporaire de " + base + " (" +
                                  e.what() + "); indiquez avec -o un dossier où écrire");
  }
}

void replaceRegular(const Target& target, const std::function<void(TextSink&)>& produce) {
  const std::string folder = parentOf(target.path);
  const std::string base = baseOf(target.path);
  SignalCleanup cleanup;
  std::string temp;
  std::optional<int> unnamed;
  Descriptor file(openTemporary(folder, base, temp, cleanup, unnamed));
  try {
    if (target.info && ::fchmod(file.get(), target.info->st_mode & 07777) != 0) throwIoError(errno);
    writeThrough(file.get(), produce);
    if (::fsync(file.get()) != 0) throwIoError(errno);
    // A name only now that the text is complete; a signal before the rename removes it.
    if (unnamed) temp = nameUnnamed(file.get(), folder, base, cleanup);
    if (file.close() != 0) throwIoError(errno);
    if (::rename(temp.c_str(), target.path.c_str()) != 0) throwIoError(errno);
    cleanup.disarm();
  } catch (const IoError& e) {
    if (!temp.empty()) ::unlink(temp.c_str());
    // Written, synced, named or renamed: the new text did not make it, the old one is there.
    throw OutputError(temp.empty() ? folder : temp, "fichier temporaire de " + base +
                                                        " inachevé (" + e.what() + "); " +
                                                        target.path + " n'a pas changé");
  } catch (...) {
    if (!temp.empty()) ::unlink(temp.c_str());
    throw;
  }
  // The rename is durable only once the folder is synced; the text is complete either way.
  const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

void writeAll(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwIoError(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

DescriptorSink::DescriptorSink(int fd) : fd_(fd) {
  buffer_.reserve(kSinkBuffer);
}

void DescriptorSink::write(std::string_view piece) {
  if (piece.size() >= kDirectPiece || buffer_.size() + piece.size() > kSinkBuffer) {
    flush();
    if (piece.size() >= kDirectPiece) {
      writeAll(fd_, piece);
      return;
    }
  }
  buffer_.append(piece);
}

void DescriptorSink::flush() {
  writeAll(fd_, buffer_);
  buffer_.clear();
}

void replaceFile(const std::string& path, const std::function<void(TextSink&)>& produce) {
  // -o names the file itself, not the folder it goes in.
  const auto folderGiven = [&path] {
    throw OutputError(path, systemErrorText(EISDIR) + "; indiquez avec -o un nom de fichier");
  };
  if (path.empty() || path.back() == '/') folderGiven();
  const Target target = resolve(path);
  if (target.fd) {
    writeThrough(*target.fd, produce);
    return;
  }
  if (target.info && S_ISDIR(target.info->st_mode)) folderGiven();
  if (target.info && !S_ISREG(target.info->st_mode)) {
    // A pipe or device (a FIFO a script reads, /dev/null) is written to, never replaced.
    Descriptor stream(::open(target.path.c_str(), O_WRONLY | O_CLOEXEC));
    if (stream.get() < 0) throwIoError(errno);
    writeThrough(stream.get(), produce);
    if (stream.close() != 0) throwIoError(errno);
    return;
  }
  replaceRegular(target, produce);
}

void writeResult(const std::optional<std::string>& path,
                 const std::function<void(TextSink&)>& produce) {
  if (path) {
    replaceFile(*path, produce);
    return;
  }
  DescriptorSink out(STDOUT_FILENO);
  produce(out);
  out.flush();
}

bool deliverResult(const std::optional<std::string>& path, std::string_view subject,
                   std::string_view outOfMemory, const std::function<void(TextSink&)>& produce) {
  try {
    writeResult(path, produce);
  } catch (const std::bad_alloc&) {
    complain(subject, outOfMemory);
    return false;
  } catch (const OutputError& e) {
    complain(e.place(), e.what());
    return false;
  } catch (const IoError& e) {
    complain(path ? std::string_view(*path) : kStandardOutput, e.what());
    return false;
  }
  return true;
}

}  // namespace ky
