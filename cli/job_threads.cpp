#include "cli/job_threads.h"

#include <algorithm>

#include "engine/parallel/task_pool.h"
#include "platform/file_calls.h"
#include "platform/process_setup.h"

namespace ky {

int jobThreads(int jobs, std::uint64_t inputBytes) {
  if (jobs > 0) return jobs;
  // Each thread reserves address space of its own (a stack, an allocator arena: some 70 MB),
  // which a limit on it (ulimit -v) counts though little of it is used; under such a limit the
  // threads would run out where one thread does not.
  if (platform::addressSpaceLimited()) return 1;
  // The processors this process may run on (taskset, a container's share), not all the
  // machine's: threads past them only wait for each other.
  const int usable = platform::usableProcessors();
  const int processors = usable > 0 ? std::clamp(usable, 1, hardwareThreads()) : hardwareThreads();
  if (inputBytes < kLargeInputBytes) return std::min(processors, kMostDefaultThreads);
  // Past the processors other work leaves free, a thread more waits for the others (on 15
  // processors with 5 busy, 12 threads ran 1.5x the time of 8): more than the usual count only
  // where they are free, and where that is not known, the usual count.
  const int others = platform::otherRunningTasks();
  if (others < 0) return std::min(processors, kMostDefaultThreads);
  return std::min(processors,
                  std::clamp(processors - others, kMostDefaultThreads, kMostLargeInputThreads));
}

std::uint64_t inputBytes(const std::vector<std::string>& paths) {
  std::uint64_t total = 0;
  for (const std::string& path : paths) {
    platform::FileStatus status;
    if (path != "-" && platform::statusAt(path, status) == 0 &&
        status.type == platform::FileType::Regular)
      total += status.size;
  }
  return total;
}

}  // namespace ky
