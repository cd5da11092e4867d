#include "engine/parallel/task_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace ky {
namespace {

// The state the threads of one runTasks call share; it lives on the caller's stack.
class TaskQueue {
 public:
  TaskQueue(int count, const std::function<void(int)>& task) : count_(count), task_(task) {}

  // Takes tasks until there are none left or one has failed.
  void work() {
    for (;;) {
      const int i = next_.fetch_add(1, std::memory_order_relaxed);
      if (i >= count_ || failed_.load(std::memory_order_relaxed)) return;
      try {
        task_(i);
      } catch (...) {
        const std::lock_guard lock(mutex_);
        if (!error_) error_ = std::current_exception();
        failed_.store(true, std::memory_order_relaxed);
        return;
      }
    }
  }

  void rethrow() const {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  const int count_;
  const std::function<void(int)>& task_;
  std::atomic<int> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::exception_ptr error_;
};

}  // namespace

int hardwareThreads() {
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void runTasks(int threads, int count, const std::function<void(int)>& task) {
  if (count <= 0) return;
  TaskQueue queue(count, task);
  const int helpers = std::min(threads, count) - 1;
  std::vector<std::thread> pool;
  if (helpers > 0) pool.reserve(static_cast<std::size_t>(helpers));
  try {
    for (int t = 0; t < helpers; ++t) pool.emplace_back([&queue] { queue.work(); });
  } catch (...) {
    // No thread to spare: the caller's and those already started do the work.
  }
  queue.work();
  for (std::thread& thread : pool) thread.join();
  queue.rethrow();
}

}  // namespace ky
