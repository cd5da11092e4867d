#include "cli/job_threads.h"

#include <sys/resource.h>

#include "engine/parallel/task_pool.h"

namespace ky {

int jobThreads(int jobs) {
  if (jobs > 0) return jobs;
  // Each thread reserves address space of its own (a stack, an allocator arena: some 70 MB),
  // which a limit on it (ulimit -v) counts though little of it is used; under such a limit the
  // threads would run out where one thread does not.
  for (const auto resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return 1;
  }
  return hardwareThreads();
}

}  // namespace ky
