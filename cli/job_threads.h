#pragma once

namespace ky {

// The threads a run of ky-convert works on: `-j N` when given (jobs > 0), else the hardware
// threads this process may run on, or one under a limit on address space.
int jobThreads(int jobs);

}  // namespace ky
