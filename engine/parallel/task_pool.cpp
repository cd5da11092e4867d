#include "engine/parallel/task_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>

namespace ky {

// The state the threads of one run share; it lives on the caller's stack.
class TaskPool::Queue {
 public:
  Queue(int count, const std::function<void(int)>& task) : count_(count), task_(task) {}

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

int hardwareThreads() {
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

TaskPool::TaskPool(int threads) : threads_(std::max(1, threads)) {}

TaskPool::~TaskPool() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void TaskPool::run(int count, const std::function<void(int)>& task, int most) {
  if (count <= 0) return;
  Queue queue(count, task);
  const int helpers = std::min({threads_, count, most}) - 1;
  if (helpers > 0) {
    std::unique_lock lock(mutex_);
    try {
      while (static_cast<int>(workers_.size()) < helpers)
        workers_.emplace_back([this] { serve(); });
    } catch (...) {
      // No thread to spare: the caller's and those already started do the work.
    }
    queue_ = &queue;
    openings_ = std::min(helpers, static_cast<int>(workers_.size()));
    lock.unlock();
    wake_.notify_all();
  }
  queue.work();
  if (helpers > 0) {
    std::unique_lock lock(mutex_);
    openings_ = 0;  // nothing is left to take: a thread not yet woken stays out
    idle_.wait(lock, [this] { return busy_ == 0; });
    queue_ = nullptr;
  }
  queue.rethrow();
}

void TaskPool::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return ending_ || openings_ > 0; });
    if (ending_) return;
    --openings_;
    ++busy_;
    Queue* const queue = queue_;
    lock.unlock();
    queue->work();
    lock.lock();
    if (--busy_ == 0) idle_.notify_all();
  }
}

void runTasks(int threads, int count, const std::function<void(int)>& task) {
  TaskPool pool(threads);
  pool.run(count, task);
}

void runTasks(TaskPool* pool, int threads, int count, const std::function<void(int)>& task) {
  if (pool == nullptr) {
    runTasks(threads, count, task);
    return;
  }
  pool->run(count, task, threads);
}

}  // namespace ky
