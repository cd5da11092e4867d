#include "cli/output_file.h"

#include <algorithm>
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

using platform::FileStatus;
using platform::FileType;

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

// The named temporary files are removed on an interruption (Ctrl+C, SIGTERM, SIGHUP).
using SignalCleanup = platform::InterruptCleanup;

// The one name of a slot that the signals remove.
class PendingName {
 public:
  PendingName(SignalCleanup& cleanup, std::size_t slot) : cleanup_(&cleanup), slot_(slot) {}
  // False when the name does not fit the prepared room.
  bool arm(const std::string& name) { return cleanup_->arm(slot_, name); }
  void holdOpen(int fd) { cleanup_->holdOpen(slot_, fd); }
  void disarm() { cleanup_->disarm(slot_); }

 private:
  SignalCleanup* cleanup_;
  std::size_t slot_;
};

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
                        PendingName& cleanup) {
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
              PendingName& cleanup) {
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
    cleanup.holdOpen(fd.get());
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
                  std::string& temp, PendingName& cleanup, std::optional<int>& unnamed,
                  std::string_view option) {
  try {
    unnamed = openUnnamed(folder);
    // Locked before it has a name, so that no other run takes it for a leftover.
    // Where there are no locks, none is needed.
    if (unnamed) platform::lockExclusive(*unnamed, true);
    return unnamed ? *unnamed : openNamed(folder, prefix, temp, cleanup);
  } catch (const OutputError&) {
    throw;
  } catch (const IoError& e) {
    const std::string in = folder == "." ? "le dossier courant" : folder;
    throw OutputError("", "impossible d'écrire " + base + " dans " + in + " (" + e.what() +
                              "); indiquez avec " + std::string(option) +
                              " un dossier où vous pouvez écrire");
  }
}

// A new text that did not make it: the old file, if any, is as it was.
OutputError notWhole(const std::string& target, const std::string& base, bool existed,
                     std::string_view reason) {
  const std::string kept =
      existed ? "l'ancien " + base + " n'a pas changé" : "aucun fichier n'est créé";
  return OutputError("", target + " n'a pas pu être écrit en entier (" + std::string(reason) +
                             "); " + kept +
                             ": libérez de la place ou changez de dossier, puis relancez");
}

void syncFolder(const std::string& folder) {
  const Descriptor dir(platform::openFolder(folder));
  if (dir.get() >= 0) platform::syncFile(dir.get());
}

}  // namespace

struct OutputBatch::Staged {
  std::string target;  // links followed
  std::string folder;
  std::string base;
  std::string temp;  // the complete new file's name beside it
  bool existed;      // an old file is there
  std::string option;
  Descriptor file;  // held, and so locked, until it is put in place
  PendingName pending;
};

struct OutputBatch::State {
  SignalCleanup cleanup;
  std::vector<std::unique_ptr<Staged>> staged;  // a descriptor each: not moved
  std::string failedOption;
};

OutputBatch::OutputBatch() : state_(std::make_unique<State>()) {}

OutputBatch::~OutputBatch() {
  for (const std::unique_ptr<Staged>& staged : state_->staged) {
    platform::removeFile(staged->temp);
    staged->pending.disarm();
  }
}

void OutputBatch::write(const std::optional<std::string>& path, std::string_view option,
                        const std::function<void(TextSink&)>& produce) {
  if (!path) {
    DescriptorSink out(platform::kStandardOutputFd);
    produce(out);
    out.flush();
    return;
  }
  // The option names the file itself, not the folder it goes in.
  const auto folderGiven = [&path, option] {
    throw OutputError(*path, systemErrorText(EISDIR) + "; indiquez avec " + std::string(option) +
                                 " un nom de fichier");
  };
  if (path->empty() || platform::lastSeparator(*path) == path->size() - 1) folderGiven();
  const Target target = [&path, option] {
    try {
      return resolve(*path);
    } catch (const IoError& e) {
      throw OutputError(*path, std::string(e.what()) + "; indiquez avec " + std::string(option) +
                                   " un fichier dans un dossier où vous pouvez écrire");
    }
  }();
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
  const std::string folder = parentOf(target.path);
  const std::string base = baseOf(target.path);
  const std::string prefix = temporaryPrefix(folder, base);
  removeLeftovers(folder, prefix);
  PendingName pending(state_->cleanup, state_->staged.size());
  std::string temp;
  std::optional<int> unnamed;
  Descriptor file(openTemporary(folder, base, prefix, temp, pending, unnamed, option));
  try {
    // The permission bits, never set-user-ID or set-group-ID: a text is not a program to run
    // as its owner.
    if (target.info && platform::setPermissions(file.get(), target.info->permissions) != 0)
      throwIoError(errno);
    writeThrough(file.get(), produce);
    if (platform::syncFile(file.get()) != 0) throwIoError(errno);
    // A name only now that the text is complete; a signal before the rename removes it.
    if (unnamed) temp = nameUnnamed(file.get(), folder, prefix, pending);
  } catch (const IoError& e) {
    if (!temp.empty()) platform::removeFile(temp);
    pending.disarm();
    // Written, synced or named: the new text did not make it, the old one is there.
    throw notWhole(target.path, base, target.info.has_value(), e.what());
  } catch (...) {
    if (!temp.empty()) platform::removeFile(temp);
    pending.disarm();
    throw;
  }
  state_->staged.push_back(std::unique_ptr<Staged>(
      new Staged{target.path, folder, base, temp, target.info.has_value(), std::string(option),
                 Descriptor(file.release()), pending}));
}

void OutputBatch::commit() {
  std::vector<std::unique_ptr<Staged>>& staged = state_->staged;
  const auto fail = [this](const Staged& at, int error) {
    state_->failedOption = at.option;
    throw notWhole(at.target, at.base, at.existed, systemErrorText(error));
  };
  // Everything that can fail before the first target is replaced.
  for (const std::unique_ptr<Staged>& file : staged)
    if (file->file.close() != 0) fail(*file, errno);
  while (!staged.empty()) {
    const Staged& file = *staged.front();
    if (platform::renameFile(file.temp, file.target) != 0) {
      if (errno != ETXTBSY) fail(file, errno);
      state_->failedOption = file.option;
      // The temporaries go with the batch; the targets not yet replaced stay as they were.
      throw OutputError(file.target,
                        "ouvert dans un autre programme, il n'a pas changé; "
                        "fermez-le là puis relancez la commande");
    }
    staged.front()->pending.disarm();
    // The rename is durable only once the folder is synced; the text is complete either way.
    syncFolder(file.folder);
    staged.erase(staged.begin());
  }
}

const std::string& OutputBatch::failedOption() const {
  return state_->failedOption;
}

void replaceFile(const std::string& path, const std::function<void(TextSink&)>& produce) {
  OutputBatch batch;
  batch.write(path, "-o", produce);
  batch.commit();
}

void writeResult(const std::optional<std::string>& path,
                 const std::function<void(TextSink&)>& produce) {
  OutputBatch batch;
  batch.write(path, "-o", produce);
  batch.commit();
}

namespace {

// A line that names its own files has no place before it.
void tell(const OutputError& e) {
  if (e.place().empty()) {
    complain(e.what());
  } else {
    complain(e.place(), e.what());
  }
}

}  // namespace

bool deliverResult(OutputBatch& batch, const std::optional<std::string>& path,
                   std::string_view option, std::string_view subject, std::string_view outOfMemory,
                   const std::function<void(TextSink&)>& produce) {
  try {
    batch.write(path, option, produce);
  } catch (const std::bad_alloc&) {
    complain(subject, outOfMemory);
    return false;
  } catch (const OutputError& e) {
    tell(e);
    return false;
  } catch (const IoError& e) {
    complain(path ? std::string_view(*path) : kStandardOutput, e.what());
    return false;
  }
  return true;
}

bool commitOutputs(OutputBatch& batch) {
  try {
    batch.commit();
  } catch (const OutputError& e) {
    tell(e);
    return false;
  }
  return true;
}

bool deliverResult(const std::optional<std::string>& path, std::string_view subject,
                   std::string_view outOfMemory, const std::function<void(TextSink&)>& produce) {
  OutputBatch batch;
  return deliverResult(batch, path, "-o", subject, outOfMemory, produce) && commitOutputs(batch);
}

}  // namespace ky
