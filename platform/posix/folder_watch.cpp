#include "platform/folder_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace ky::platform {
namespace {

class InotifyWatch final : public FolderWatch {
 public:
  InotifyWatch(int signals, int inotify) : signals_(signals), inotify_(inotify) {}
  ~InotifyWatch() override {
    ::close(signals_);
    ::close(inotify_);
  }

  int add(const std::string& folder) override {
    return ::inotify_add_watch(inotify_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR);
  }

  Outcome wait(int timeoutMilliseconds, std::vector<Change>& changes) override {
    struct pollfd waits[2] = {{inotify_, POLLIN, 0}, {signals_, POLLIN, 0}};
    int ready = 0;
    do {
      ready = ::poll(waits, 2, timeoutMilliseconds);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return Outcome::Failed;
    if ((waits[1].revents & POLLIN) != 0) return Outcome::Interrupted;
    if (ready == 0) return Outcome::Quiet;
    readEvents(changes);
    return Outcome::Changes;
  }

 private:
  void readEvents(std::vector<Change>& changes) {
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t got = ::read(inotify_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        if ((event->mask & IN_Q_OVERFLOW) != 0) changes.push_back({-1, {}});
        if (event->len > 0) changes.push_back({event->wd, std::string(event->name)});
      }
    }
  }

  int signals_;
  int inotify_;
};

}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::start() {
  // The signals that end the watch wait for the run under way: each run stays whole.
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal);
  ::pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  const int signals = ::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);
  const int inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (signals < 0 || inotify < 0) {
    if (signals >= 0) ::close(signals);
    if (inotify >= 0) ::close(inotify);
    return nullptr;
  }
  return std::make_unique<InotifyWatch>(signals, inotify);
}

}  // namespace ky::platform
