#pragma once

#include <functional>

namespace ky {

// What "as many threads as the machine has" means here: the hardware threads, at least 1.
int hardwareThreads();

// Runs task(i) for i = 0 .. count-1 on up to `threads` threads, the caller's among them, handing
// the indices out in increasing order. The threads start here and are joined before it returns:
// nothing outlives the call. When a task throws, the tasks not yet started are skipped and the
// first exception is rethrown here. With one thread (or one task) everything runs on the caller's.
void runTasks(int threads, int count, const std::function<void(int)>& task);

}  // namespace ky
