#include "platform/process_setup.h"

#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>

namespace ky::platform {

void prepareProcess() {
  // Chunk buffers (256 KiB) would otherwise each be a mapping of their own, and every mmap and
  // munmap holds the address space against the page faults of all the other threads: from the
  // allocator's arenas they cost nothing of the kind. The picture (far larger) is mapped still.
  // Nor are the arenas shrunk and grown again between chunks; what they keep is the chunks in
  // flight, which the peak holds anyway.
  ::mallopt(M_MMAP_THRESHOLD, 4 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // Past a file size limit (ulimit -f) a write should fail and be reported, with the temporary
  // output removed, rather than kill the program and leave that file behind.
  ::signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

int usableProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
}

int otherRunningTasks() {
  // Linux's count of runnable tasks at this moment; the load average lags a minute behind.
  FILE* stat = std::fopen("/proc/stat", "re");
  if (stat == nullptr) return -1;
  int running = -1;
  char line[256];
  while (std::fgets(line, sizeof line, stat) != nullptr) {
    if (std::sscanf(line, "procs_running %d", &running) == 1) break;
  }
  std::fclose(stat);
  return running > 0 ? running - 1 : running;
}

bool addressSpaceLimited() {
  for (const auto resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
  }
  return false;
}

}  // namespace ky::platform
