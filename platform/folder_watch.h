#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ky::platform {

// Folders watched for files written and closed or renamed into them, and the interruptions
// (Ctrl+C, SIGTERM, SIGHUP, the console closed) held back while it lives so that they end a wait.
class FolderWatch {
 public:
  // None when the system refuses to watch.
  static std::unique_ptr<FolderWatch> start();
  virtual ~FolderWatch() = default;
  // An id for the folder, or -1.
  virtual int add(const std::string& folder) = 0;

  enum class Outcome { Changes, Quiet, Interrupted, Failed };
  struct Change {
    int folder = -1;   // -1: changes were lost, any name may have changed
    std::string name;  // in the folder
  };
  // Waits for changes, at most timeoutMilliseconds (-1: no limit); changes gets those seen.
  virtual Outcome wait(int timeoutMilliseconds, std::vector<Change>& changes) = 0;
};

}  // namespace ky::platform
