#include "cli/job_threads.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>

#include "engine/parallel/task_pool.h"

namespace ky {

int jobThreads(int jobs, std::uint64_t inputBytes) {
  if (jobs > 0) return jobs;
  // Each thread reserves address space of its own (a stack, an allocator arena: some 70 MB),
  // which a limit on it (ulimit -v) counts though little of it is used; under such a limit the
  // threads would run out where one thread does not.
  for (const auto resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return 1;
  }
  // The processors this process may run on (taskset, a container's share), not all the
  // machine's: threads past them only wait for each other.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int processors = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                             ? std::clamp(CPU_COUNT(&allowed), 1, hardwareThreads())
                             : hardwareThreads();
  return inputBytes >= kEveryThreadBytes ? processors : std::min(processors, kMostDefaultThreads);
}

std::uint64_t inputBytes(const std::vector<std::string>& paths) {
  std::uint64_t total = 0;
  for (const std::string& path : paths) {
    struct stat info {};
    if (path != "-" && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      total += static_cast<std::uint64_t>(info.st_size);
  }
  return total;
}

}  // namespace ky
