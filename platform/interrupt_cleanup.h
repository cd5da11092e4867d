#pragma once

#include <cstddef>
#include <string>

namespace ky::platform {

// While it lives, an interruption (Ctrl+C, SIGTERM, SIGHUP, the console closed) removes the files
// it is armed with and ends the program as the interruption would have, or with the status
// endOnInterruption gave. What was set before it (an ignored SIGHUP under nohup) comes back
// afterwards. One at a time.
class InterruptCleanup {
 public:
  // A run's outputs: -o, -M, --header, --preview, with room to spare.
  static constexpr std::size_t kSlots = 8;

  InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;
  ~InterruptCleanup();
  // The name slot removes; false when the slot or the name does not fit the prepared room.
  bool arm(std::size_t slot, const std::string& name);
  // The descriptor the slot's file is open on, once it is made: closed before the file is removed
  // where an open file is removed only once it is closed (Windows).
  void holdOpen(std::size_t slot, int fd);
  void disarm(std::size_t slot);
};

// From now on an interruption, whenever it comes, removes the files armed then and ends the
// program with status; one ignored when the program started (nohup's SIGHUP) stays ignored.
void endOnInterruption(int status);

}  // namespace ky::platform
