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

class TaskPoolCounts : public ::testing::TestWithParam<PoolCase> {};

TEST_P(TaskPoolCounts, RunsEveryTaskOnce) {
  const auto [threads, count] = GetParam();
  std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
  runTasks(threads, count, [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); });
  for (int i = 0; i < count; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << i;
}

INSTANTIATE_TEST_SUITE_P(Counts, TaskPoolCounts,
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

// Runs one after the other on the same pool: every task once in each, on the threads the first
// run started (none more), never more at once than the run allows, and a failed run leaves the
// pool as it was for the next.
TEST(TaskPool, RunsAgainOnTheThreadsItStarted) {
  TaskPool pool(4);
  std::mutex mutex;
  std::set<std::thread::id> first;
  // The first run ends only once four threads hold a task each.
  std::atomic<int> started{0};
  pool.run(4, [&](int) {
    {
      const std::lock_guard lock(mutex);
      first.insert(std::this_thread::get_id());
    }
    started.fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started.load() < 4 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
  });
  ASSERT_EQ(first.size(), 4u);
  for (const int most : {1, 2, 4, 100}) {
    std::vector<std::atomic<int>> runs(1000);
    std::set<std::thread::id> ids;
    std::atomic<int> now{0};
    std::atomic<int> peak{0};
    pool.run(
        1000,
        [&](int i) {
          const int at = now.fetch_add(1) + 1;
          int seen = peak.load();
          while (at > seen && !peak.compare_exchange_weak(seen, at)) {
          }
          runs[static_cast<std::size_t>(i)].fetch_add(1);
          {
            const std::lock_guard lock(mutex);
            ids.insert(std::this_thread::get_id());
          }
          now.fetch_sub(1);
        },
        most);
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << i;
    EXPECT_LE(peak.load(), std::min(most, 4)) << most;
    for (const std::thread::id id : ids)
      EXPECT_TRUE(first.count(id) == 1 || id == std::this_thread::get_id()) << most;
    EXPECT_THROW(pool.run(100,
                          [](int i) {
                            if (i == 5) throw std::runtime_error("5");
                          }),
                 std::runtime_error);
  }
}

}  // namespace
}  // namespace ky
