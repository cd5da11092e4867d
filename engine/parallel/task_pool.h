#pragma once

#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ky {

// What "as many threads as the machine has" means here: the hardware threads, at least 1.
int hardwareThreads();

// Threads kept for the steps of one piece of work (decoding a picture, then converting it), so
// that they start once rather than for each step: each run takes as many as it pays for, the
// caller's thread among them, and a thread started stays until the pool ends. Runs are made one
// at a time, never from one of the pool's own tasks.
class TaskPool {
 public:
  // Up to `threads` threads, the caller's among them; none starts before a run asks for it.
  explicit TaskPool(int threads);
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;
  // Ends and joins the threads.
  ~TaskPool();

  int threads() const { return threads_; }

  // Runs task(i) for i = 0 .. count-1 on up to `most` of the pool's threads, handing the indices
  // out in increasing order, and returns when all have run. When a task throws, the tasks not yet
  // started are skipped and the first exception is rethrown here. With one thread (or one task)
  // everything runs on the caller's.
  void run(int count, const std::function<void(int)>& task, int most = INT_MAX);

 private:
  class Queue;
  void serve();

  const int threads_;
  std::mutex mutex_;
  std::condition_variable wake_;  // a run has openings, or the pool ends
  std::condition_variable idle_;  // no thread works on the run any more
  std::vector<std::thread> workers_;
  Queue* queue_ = nullptr;
  int openings_ = 0;  // threads that may still join the current run
  int busy_ = 0;      // threads working on it
  bool ending_ = false;
};

// The same on threads started for this call and joined before it returns: nothing outlives it.
void runTasks(int threads, int count, const std::function<void(int)>& task);

// On up to `threads` of pool's threads when there is a pool, else as runTasks.
void runTasks(TaskPool* pool, int threads, int count, const std::function<void(int)>& task);

}  // namespace ky
