#pragma once

#include <string>

namespace ky::platform {

// While it lives, an interruption (Ctrl+C, SIGTERM, SIGHUP, the console closed) removes the file
// it is armed with and ends the program as the interruption would have. What was set before it
// (an ignored SIGHUP under nohup) comes back afterwards. One at a time.
class InterruptCleanup {
 public:
  InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;
  ~InterruptCleanup();
  // False when the name does not fit the prepared room.
  bool arm(const std::string& name);
  void disarm();
};

}  // namespace ky::platform
