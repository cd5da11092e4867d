#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ky::platform {

// Folders watched for files written and closed or renamed into them. A folder that goes (removed,
// renamed away, replaced by a new one of its name) is watched again under its name as soon as a
// folder is there again.
class FolderWatch {
 public:
  // None when the system refuses to watch.
  static std::unique_ptr<FolderWatch> start();
  virtual ~FolderWatch() = default;
  // An id for the folder (the same for the same folder), or -1.
  virtual int add(const std::string& folder) = 0;

  enum class Outcome { Changes, Quiet, Failed };
  struct Change {
    enum class Kind {
      Saved,       // name was written or renamed into the folder; folder -1: changes were lost
      FolderGone,  // no folder of its name for now
      FolderBack,  // watched again: any of its files may have changed meanwhile
    };
    Kind kind = Kind::Saved;
    int folder = -1;
    std::string name;
  };
  // Waits for changes, at most timeoutMilliseconds (-1: no limit); changes gets those seen.
  virtual Outcome wait(int timeoutMilliseconds, std::vector<Change>& changes) = 0;
};

}  // namespace ky::platform
