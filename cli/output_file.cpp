#include "cli/output_file.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <new>
#include <optional>
#include <random>
#include <vector>

#include "cli/diagnostics.h"
#include "picture/files/descriptor.h"
#include "picture/files/io_error.h"
#include "platform/file_calls.h"
#include "platform/interrupt_cleanup.h"
#include "platform/path_names.h"

namespace ky {
namespace {

// Large enough that the system calls do not show, small enough to stay in the cache.
constexpr std::size_t kSinkBuffer = 1 << 20;
// Pieces this large (chunks made on threads) go out as they are: copying them into the buffer
// would cost more than the system call it saves.
constexpr std::size_t kDirectPiece = 64 << 10;
// A pipe this large takes a chunk in one write where the default 64 KiB wakes the reader for
// every 16 pages; the system's limit for unprivileged users is 1 MiB by default.
constexpr int kPipeBytes = 1 << 20;

using platform::FileStatus;
using platform::FileType;

// Grows a pipe's buffer towards kPipeBytes where the system allows it; a pipe that cannot grow
// works as it is.
void widenPipe(int fd) {
  platform::widenPipe(fd, kPipeBytes);
}

std::string parentOf(const std::string& path) {
  return platform::folderOf(path);
}

std::string baseOf(const std::string& path) {
  return platform::nameOf(path);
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

// The named temporary file is removed on an interruption (Ctrl+C, SIGTERM, SIGHUP).
using SignalCleanup = platform::InterruptCleanup;

// ---- where the text goes
// -------------------------------------------------------------------------

// The descriptor a path names, for /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N: such
// a "file" is whatever the caller's descriptor is, written at its own offset (>> appends).
std::optional<int> descriptorNamed(const std::string& path) {
  if (path == "/dev/stdout") return platform::kStandardOutputFd;
  if (path == "/dev/stderr") return platform::kStandardErrorFd;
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
  std::string path;                // the file itself, links followed
  std::optional<int> fd;           // a descriptor to write to instead
  std::optional<FileStatus> info;  // when the file exists
};

// Follows links one at a time, a relative one from its own folder, as the system would.
Target resolve(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    if (const auto fd = descriptorNamed(path)) return {path, fd, std::nullopt};
    FileStatus info;
    if (platform::linkStatusAt(path, info) != 0) {
      if (errno == ENOENT) return {path, std::nullopt, std::nullopt};
      throwIoError(errno);
    }
    if (info.type != FileType::Link) return {path, std::nullopt, info};
    std::string target;
    if (platform::readLink(path, target) != 0) throwIoError(errno);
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
  const int fd = platform::createUnnamedFile(folder);
  if (fd >= 0) return fd;
  // Not offered here: the named way. Other errors would hit the named file too.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throwIoError(errno);
  return std::nullopt;
}

// Gives the unnamed file a name; 0 or the errno.
int linkIn(int fd, const std::string& name) {
  return platform::linkUnnamed(fd, name);
}

// ---- temporary names ----------------------------------------------------------------------------
// ".NAME.ky-" and 16 hexadecimal digits beside the target NAME. A NAME too long for that to fit
// is cut, and a hash of the whole of it keeps two such targets apart. While a run writes it, the
// file is locked: one that is not is the leftover of a run that was killed (SIGKILL, a crash),
// and the next run on the same target removes it.

constexpr std::string_view kTempTag = ".ky-";
constexpr std::size_t kSuffixDigits = 16;

std::string hash8(std::string_view text) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(8, '0');
  for (int i = 0; i < 8; ++i) out[static_cast<std::size_t>(i)] = kDigits[(h >> (4 * i)) & 15];
  return out;
}

}  // namespace

std::string temporaryPrefix(const std::string& folder, const std::string& base) {
  const long limit = platform::longestName(folder);
  const std::size_t max = limit > 0 ? static_cast<std::size_t>(limit) : 255;
  const std::size_t fixed = 1 + kTempTag.size() + kSuffixDigits;
  if (fixed + base.size() <= max) return "." + base + std::string(kTempTag);
  const std::string mark = "~" + hash8(base);
  std::size_t keep = max > fixed + mark.size() ? max - fixed - mark.size() : 0;
  while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
  return "." + base.substr(0, keep) + mark + std::string(kTempTag);
}

namespace {

bool isTempName(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kSuffixDigits) return false;
  return name.substr(prefix.size()).find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Removes the target's temporary files that no run holds any more.
void removeLeftovers(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  // When it cannot be read the run itself will say what is wrong with the folder.
  if (!platform::folderNames(folder, names)) return;
  std::erase_if(names, [&prefix](const std::string& name) { return !isTempName(name, prefix); });
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    const Descriptor fd(platform::openForReadingNoFollow(path));
    FileStatus held, named;
    if (fd.get() < 0 || platform::statusOf(fd.get(), held) != 0 || held.type != FileType::Regular)
      continue;
    if (platform::lockExclusive(fd.get(), false) != 0) continue;  // a run is writing it
    // Still the file locked, not one made under the name since.
    if (platform::linkStatusAt(path, named) == 0 && platform::sameFile(held, named))
      platform::removeFile(path);
  }
}

// The unnamed file's name beside the target, armed for the signals until the rename.
std::string nameUnnamed(int fd, const std::string& folder, const std::string& prefix,
                        SignalCleanup& cleanup) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = folder + "/" + prefix + randomSuffix();
    if (!cleanup.arm(name)) throwIoError(ENAMETOOLONG);
    const int error = linkIn(fd, name);
    if (error == 0) return name;
    cleanup.disarm();
    if (error != EEXIST) throwIoError(error);
  }
  throwIoError(EEXIST);
}

int openNamed(const std::string& folder, const std::string& prefix, std::string& temp,
              SignalCleanup& cleanup) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp = folder + "/" + prefix + randomSuffix();
    // Armed before the file exists: a signal in between removes a name that is not there.
    if (!cleanup.arm(temp)) throwIoError(ENAMETOOLONG);
    Descriptor fd(platform::createNewFile(temp, 0666));
    if (fd.get() < 0) {
      cleanup.disarm();
      if (errno != EEXIST) throwIoError(errno);
      continue;
    }
    // Where the file system has no locks, no run removes another's file either.
    if (platform::lockExclusive(fd.get(), true) != 0) return fd.release();
    // Between the open and the lock another run may have taken it for a leftover: then the name
    // is gone or another file's, and a new one is made.
    FileStatus held, named;
    if (platform::statusOf(fd.get(), held) == 0 && platform::linkStatusAt(temp, named) == 0 &&
        platform::sameFile(held, named))
      return fd.release();
    cleanup.disarm();
  }
  throwIoError(EEXIST);
}

// The new text is made beside the target, so a folder that takes no new file fails first.
int openTemporary(const std::string& folder, const std::string& base, const std::string& prefix,
                  std::string& temp, SignalCleanup& cleanup, std::optional<int>& unnamed) {
  try {
    unnamed = openUnnamed(folder);
    // Locked before it has a name, so that no other run takes it for a leftover.
    if (unnamed)
      platform::lockExclusive(*unnamed, true);  // where there are no locks, none is needed
    return unnamed ? *unnamed : openNamed(folder, prefix, temp, cleanup);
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
  const std::string prefix = temporaryPrefix(folder, base);
  removeLeftovers(folder, prefix);
  SignalCleanup cleanup;
  std::string temp;
  std::optional<int> unnamed;
  Descriptor file(openTemporary(folder, base, prefix, temp, cleanup, unnamed));
  try {
    // The permission bits, never set-user-ID or set-group-ID: a text is not a program to run
    // as its owner.
    if (target.info && platform::setPermissions(file.get(), target.info->permissions) != 0)
      throwIoError(errno);
    writeThrough(file.get(), produce);
    if (platform::syncFile(file.get()) != 0) throwIoError(errno);
    // A name only now that the text is complete; a signal before the rename removes it.
    if (unnamed) temp = nameUnnamed(file.get(), folder, prefix, cleanup);
    if (file.close() != 0) throwIoError(errno);
    if (platform::renameFile(temp, target.path) != 0) {
      if (errno != ETXTBSY) throwIoError(errno);
      throw OutputError(target.path,
                        "ouvert dans un autre programme, il n'a pas changé; "
                        "fermez-le là puis relancez la commande");
    }
    cleanup.disarm();
  } catch (const OutputError&) {
    if (!temp.empty()) platform::removeFile(temp);
    throw;
  } catch (const IoError& e) {
    if (!temp.empty()) platform::removeFile(temp);
    // Written, synced, named or renamed: the new text did not make it, the old one is there.
    throw OutputError(temp.empty() ? folder : temp, "fichier temporaire de " + base +
                                                        " inachevé (" + e.what() + "); " +
                                                        target.path + " n'a pas changé");
  } catch (...) {
    if (!temp.empty()) platform::removeFile(temp);
    throw;
  }
  // The rename is durable only once the folder is synced; the text is complete either way.
  const Descriptor dir(platform::openFolder(folder));
  if (dir.get() >= 0) platform::syncFile(dir.get());
}

}  // namespace

void writeAll(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const long n = platform::writeSome(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwIoError(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

DescriptorSink::DescriptorSink(int fd) : fd_(fd) {
  widenPipe(fd);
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
  if (path.empty() || platform::lastSeparator(path) == path.size() - 1) folderGiven();
  const Target target = resolve(path);
  if (target.fd) {
    writeThrough(*target.fd, produce);
    return;
  }
  if (target.info && target.info->type == FileType::Directory) folderGiven();
  if (target.info && target.info->type != FileType::Regular) {
    // A pipe or device (a FIFO a script reads, /dev/null) is written to, never replaced.
    Descriptor stream(platform::openForWriting(target.path));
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
  DescriptorSink out(platform::kStandardOutputFd);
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
