#include "engine/parallel/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ky {
namespace {

struct PoolCase {
  int threads;
  int count;
};

class TaskPool : public ::testing::TestWithParam<PoolCase> {};

TEST_P(TaskPool, RunsEveryTaskOnce) {
  const auto [threads, count] = GetParam();
  std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
  runTasks(threads, count, [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); });
  for (int i = 0; i < count; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << i;
}

INSTANTIATE_TEST_SUITE_P(Counts, TaskPool,
                         ::testing::Values(PoolCase{1, 0}, PoolCase{4, 0}, PoolCase{1, 5},
                                           PoolCase{3, 1}, PoolCase{4, 3}, PoolCase{2, 1000},
                                           PoolCase{16, 1000}, PoolCase{0, 7}, PoolCase{-2, 7}));

TEST(TaskPool, OneThreadRunsInOrderOnTheCaller) {
  std::vector<int> order;
  const auto caller = std::this_thread::get_id();
  bool elsewhere = false;
  runTasks(1, 6, [&](int i) {
    order.push_back(i);
    elsewhere |= std::this_thread::get_id() != caller;
  });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_FALSE(elsewhere);
}

// Each of the first tasks waits until all of them have started: only true concurrency ends it.
TEST(TaskPool, TasksRunAtTheSameTime) {
  constexpr int kThreads = 4;
  std::atomic<int> started{0};
  std::atomic<bool> allMet{true};
  std::mutex mutex;
  std::set<std::thread::id> ids;
  runTasks(kThreads, kThreads, [&](int) {
    {
      const std::lock_guard lock(mutex);
      ids.insert(std::this_thread::get_id());
    }
    started.fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started.load() < kThreads) {
      if (std::chrono::steady_clock::now() > deadline) {
        allMet = false;
        return;
      }
      std::this_thread::yield();
    }
  });
  EXPECT_TRUE(allMet.load());
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kThreads));
}

TEST(TaskPool, FirstFailureIsRethrownAndLaterTasksAreSkipped) {
  constexpr int kCount = 10000;
  for (const int threads : {1, 4}) {
    std::atomic<int> ran{0};
    try {
      runTasks(threads, kCount, [&](int i) {
        ran.fetch_add(1);
        if (i == 3) throw std::runtime_error("task 3");
        std::this_thread::sleep_for(std::chrono::microseconds(i > 3 ? 100 : 0));
      });
      ADD_FAILURE() << "no exception with " << threads << " threads";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "task 3");
    }
    if (threads == 1) {
      EXPECT_EQ(ran.load(), 4) << "tasks after the failure ran";
    } else {
      // The other threads finish what they hold and stop; running all would take 0.25 s.
      EXPECT_LT(ran.load(), kCount / 4) << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace ky
