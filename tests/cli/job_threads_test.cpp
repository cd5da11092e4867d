#include "cli/job_threads.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace ky {
namespace {

bool addressSpaceLimited() {
  for (const auto resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
  }
  return false;
}

// As under `taskset -c 8,9`: the default is the processors the process may run on, however many
// the machine has.
TEST(JobThreads, DefaultFollowsTheProcessorsAllowed) {
  cpu_set_t before;
  ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu)
    if (CPU_ISSET(cpu, &before)) CPU_SET(cpu, &two);
  ASSERT_EQ(::sched_setaffinity(0, sizeof two, &two), 0);
  const int threads = jobThreads(0);
  const int asked = jobThreads(5);
  ::sched_setaffinity(0, sizeof before, &before);
  EXPECT_EQ(threads, addressSpaceLimited() ? 1 : CPU_COUNT(&two));
  EXPECT_EQ(asked, 5);
}

// However many processors there are, the default stops where threads stop paying; -j goes past.
TEST(JobThreads, DefaultStopsWhereThreadsStopPaying) {
  cpu_set_t allowed;
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int expected =
      addressSpaceLimited() ? 1 : std::min(CPU_COUNT(&allowed), kMostDefaultThreads);
  EXPECT_EQ(jobThreads(0), expected);
  EXPECT_EQ(jobThreads(kMostDefaultThreads + 4), kMostDefaultThreads + 4);
  // A large input takes more of the processors allowed, as far as other work leaves them free,
  // never fewer than a small one; -j still says how many.
  EXPECT_EQ(jobThreads(0, kLargeInputBytes - 1), expected);
  const int large = jobThreads(0, kLargeInputBytes);
  EXPECT_GE(large, expected);
  EXPECT_LE(large,
            addressSpaceLimited() ? 1 : std::min(CPU_COUNT(&allowed), kMostLargeInputThreads));
  EXPECT_EQ(jobThreads(3, kLargeInputBytes), 3);
}

// What the default weighs: the files' sizes, nothing for standard input or a name not there.
TEST(JobThreads, InputIsTheSizeOfTheFilesNamed) {
  const std::string dir = ::testing::TempDir();
  const std::string a = dir + "ky_job_threads_a", b = dir + "ky_job_threads_b";
  std::ofstream(a) << std::string(1000, 'a');
  std::ofstream(b) << std::string(24, 'b');
  EXPECT_EQ(inputBytes({a, "-", b, dir + "ky_job_threads_none", dir}), 1024u);
  EXPECT_EQ(inputBytes({}), 0u);
  std::remove(a.c_str());
  std::remove(b.c_str());
}

}  // namespace
}  // namespace ky
