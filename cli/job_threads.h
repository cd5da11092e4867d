#pragma once

namespace ky {

// Past this many threads a run only gets slower: they fault in the same address space and share
// one memory bus. On 15 idle processors, 65,536 to 262,144 sprites ran 0.70-0.84x the time of 15
// threads on 5 to 8, both layouts of 32×32 too.
inline constexpr int kMostDefaultThreads = 8;

// The threads a run of ky-convert works on: `-j N` when given (jobs > 0), else the hardware
// threads this process may run on, kMostDefaultThreads at most, or one under a limit on address
// space.
int jobThreads(int jobs);

}  // namespace ky
