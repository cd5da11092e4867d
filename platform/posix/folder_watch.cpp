/*
 * Turns inotify events into folder changes, all through one descriptor. A folder's id is its index
 * in folders_, which only grows, so the id stays valid while the folder is gone; ids_ maps just
 * the live watch descriptors back to ids. wait() loops over looking for missing folders, polling
 * and reading events until there is a change or the time is up. Nothing is locked, so add() and
 * wait() must not run at the same time on two threads.
 */
#include "platform/folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>

namespace ky::platform {
namespace {

// How often a folder that went is looked for again.
constexpr int kRetryMilliseconds = 200;

// IN_ONLYDIR makes the watch fail on anything but a folder, so a file that takes the name does not
// count as its return.
constexpr std::uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

class InotifyWatch final : public FolderWatch {
 public:
  explicit InotifyWatch(int inotify) : inotify_(inotify) {}
  ~InotifyWatch() override { ::close(inotify_); }

  int add(const std::string& folder) override {
    const int wd = ::inotify_add_watch(inotify_, folder.c_str(), kEvents);
    if (wd < 0) return -1;
    // One folder under two names (".", "./") is one watch.
    if (const auto known = ids_.find(wd); known != ids_.end()) return known->second;
    folders_.push_back({folder, wd});
    ids_[wd] = static_cast<int>(folders_.size() - 1);
    return static_cast<int>(folders_.size() - 1);
  }

  Outcome wait(int timeoutMilliseconds, std::vector<Change>& changes) override {
    using Clock = std::chrono::steady_clock;
    // With -1 this lies in the past, but it is read only when there is a limit.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;) {
      lookAgain(changes);
      // Changes left in the list by the caller would end the wait here at once, so it should come
      // in empty.
      if (!changes.empty()) return Outcome::Changes;
      const bool missing = std::any_of(folders_.begin(), folders_.end(),
                                       [](const Folder& folder) { return folder.wd < 0; });
      // A missing folder sends no event, so the poll is cut into steps: with a limit of 500 ms,
      // about 200, 200 and 100.
      int step = missing ? kRetryMilliseconds : -1;
      if (timeoutMilliseconds >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const int leftMilliseconds = static_cast<int>(std::max<long long>(0, left.count()));
        step = step < 0 ? leftMilliseconds : std::min(step, leftMilliseconds);
      }
      struct pollfd waits[1] = {{inotify_, POLLIN, 0}};
      const int ready = ::poll(waits, 1, step);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return Outcome::Failed;
      if (ready > 0) {
        readEvents(changes);
        // Events may yield no change, such as those of a dropped watch; the loop then waits on for
        // the time left.
        if (!changes.empty()) return Outcome::Changes;
      } else if (timeoutMilliseconds >= 0 && Clock::now() >= deadline) {
        return Outcome::Quiet;
      }
    }
  }

 private:
  struct Folder {
    std::string path;
    int wd;  // -1 while no folder has its name
  };

  void gone(int id, std::vector<Change>& changes) {
    Folder& folder = folders_[static_cast<std::size_t>(id)];
    // The watch is dropped explicitly because a renamed folder would keep reporting from its new
    // place. The IN_IGNORED event this causes finds no entry in ids_ and is skipped.
    ids_.erase(folder.wd);
    ::inotify_rm_watch(inotify_, folder.wd);
    folder.wd = -1;
    // A folder replaced at once is back before anyone is told it went.
    if (!watchAgain(id, changes)) changes.push_back({Change::Kind::FolderGone, id, {}});
  }

  bool watchAgain(int id, std::vector<Change>& changes) {
    Folder& folder = folders_[static_cast<std::size_t>(id)];
    const int wd = ::inotify_add_watch(inotify_, folder.path.c_str(), kEvents);
    // wd stays -1, so lookAgain() tries this folder again.
    if (wd < 0) return false;
    folder.wd = wd;
    ids_[wd] = id;
    changes.push_back({Change::Kind::FolderBack, id, {}});
    return true;
  }

  void lookAgain(std::vector<Change>& changes) {
    for (std::size_t id = 0; id < folders_.size(); ++id)
      if (folders_[id].wd < 0) watchAgain(static_cast<int>(id), changes);
  }

  void readEvents(std::vector<Change>& changes) {
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t got = ::read(inotify_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      // The descriptor is non-blocking, so once the queue is empty read() fails and the loop ends.
      if (got <= 0) return;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
        // Events vary in length with their name; moving on before the checks lets continue skip
        // one safely.
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        // An overflow event has the descriptor -1, which ids_ never holds, so nothing more is done
        // with it.
        if ((event->mask & IN_Q_OVERFLOW) != 0) changes.push_back({Change::Kind::Saved, -1, {}});
        const auto known = ids_.find(event->wd);
        if (known == ids_.end()) continue;
        if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
          gone(known->second, changes);
        } else if (event->len > 0) {
          // The name is padded with nulls up to len, so it is read up to the first one.
          changes.push_back({Change::Kind::Saved, known->second, std::string(event->name)});
        }
      }
    }
  }

  int inotify_;
  std::vector<Folder> folders_;
  std::map<int, int> ids_;  // watch descriptor → folder id
};

}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::start() {
  // IN_NONBLOCK is required: readEvents() reads until nothing is left and would otherwise hang
  // there.
  const int inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (inotify < 0) return nullptr;
  return std::make_unique<InotifyWatch>(inotify);
}

}  // namespace ky::platform
