#include "engine/parallel/ordered_writer.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "engine/parallel/task_pool.h"

namespace ky {
namespace {

// Chunk i waits in slot i % inFlight; the thread that completes the next chunk to write writes it
// and every completed one after it, so no thread is kept only for writing. A written chunk's
// buffer goes back to a pool that the next chunk takes from, last in first out: only as many
// buffers exist as chunks were ever in flight at once (rarely the whole window), each faulted in
// once and still in a cache when taken again. Each slot has its own wake-up: a chunk written frees
// room for one chunk only, and waking every waiting thread for it cost more than the writing.
class ChunkWindow {
 public:
  ChunkWindow(int inFlight, TextSink& sink)
      : slots_(static_cast<std::size_t>(inFlight)),
        ready_(slots_.size(), false),
        room_(slots_.size()),
        waiting_(slots_.size(), 0),
        sink_(sink) {
    // Never more buffers than slots: returning one to the pool cannot fail.
    pool_.reserve(slots_.size());
  }

  // Waits until chunk i fits in the window; false when the work has stopped.
  bool enter(int i, std::string& buffer) {
    std::unique_lock lock(mutex_);
    // Chunk i's slot frees when chunk i - inFlight is written.
    std::size_t& waiting = waiting_[slot(i)];
    ++waiting;
    room_[slot(i)].wait(lock,
                        [&] { return stopped_ || i < next_ + static_cast<int>(slots_.size()); });
    --waiting;
    if (stopped_) return false;
    if (!pool_.empty()) {
      buffer = std::move(pool_.back());
      pool_.pop_back();
    }
    buffer.clear();
    return true;
  }

  // Chunk i is complete in buffer: written now if its turn has come, else kept for later.
  void complete(int i, std::string&& buffer) {
    std::unique_lock lock(mutex_);
    slots_[slot(i)] = std::move(buffer);
    ready_[slot(i)] = true;
    if (writing_ || i != next_) return;
    writing_ = true;
    while (!stopped_ && ready_[slot(next_)]) {
      std::string& text = slots_[slot(next_)];
      lock.unlock();
      try {
        sink_.write(text);
      } catch (...) {
        lock.lock();
        writing_ = false;
        stop();
        throw;
      }
      lock.lock();
      const std::size_t freed = slot(next_);
      ready_[freed] = false;
      pool_.push_back(std::move(text));
      ++next_;
      // Only a thread waiting for the slot just freed can go on. Two may wait on one slot (chunks
      // inFlight apart) when there are more threads than slots: both are woken, the later one
      // waits again.
      if (waiting_[freed] == 1)
        room_[freed].notify_one();
      else if (waiting_[freed] > 1)
        room_[freed].notify_all();
    }
    writing_ = false;
  }

  void fail() {
    const std::lock_guard lock(mutex_);
    stop();
  }

 private:
  std::size_t slot(int i) const { return static_cast<std::size_t>(i) % slots_.size(); }
  void stop() {
    stopped_ = true;
    for (std::condition_variable& room : room_) room.notify_all();
  }

  std::mutex mutex_;
  std::vector<std::string> slots_;
  std::vector<std::string> pool_;
  std::vector<bool> ready_;
  std::vector<std::condition_variable> room_;  // a slot's chunk may enter
  std::vector<std::size_t> waiting_;           // threads in enter(), by slot
  TextSink& sink_;
  int next_ = 0;  // the next chunk to write
  bool writing_ = false;
  bool stopped_ = false;
};

}  // namespace

void writeInOrder(int threads, int count, int inFlight,
                  const std::function<void(int, std::string&)>& produce, TextSink& sink,
                  TaskPool* pool) {
  if (count <= 0) return;
  ChunkWindow window(std::max(1, inFlight), sink);
  runTasks(pool, threads, count, [&](int i) {
    std::string buffer;
    if (!window.enter(i, buffer)) return;
    try {
      produce(i, buffer);
    } catch (...) {
      window.fail();
      throw;
    }
    window.complete(i, std::move(buffer));
  });
}

}  // namespace ky
