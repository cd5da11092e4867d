#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ky {

// Past this many threads a run on a sheet of usual size only gets slower: they fault in the same
// address space and share one memory bus. On 15 idle processors, 65,536 sprites ran 0.73-0.85x
// the time of 15 threads on 5 to 8, both layouts of 32×32 too.
inline constexpr int kMostDefaultThreads = 8;
// From this much input on, more threads pay, to a point: on 15 idle processors 262,144 16×16
// sprites (a 201 MB bitmap) ran 0.85-0.90x the time of 8 threads on 10 and 12, and 1.46x on 15.
inline constexpr std::uint64_t kLargeInputBytes = std::uint64_t{128} << 20;
inline constexpr int kMostLargeInputThreads = 12;

// The threads a run of ky-convert works on: `-j N` when given (jobs > 0), else the hardware
// threads this process may run on, kMostDefaultThreads at most (from kLargeInputBytes of input,
// as many as other work leaves free up to kMostLargeInputThreads), or one under a limit on
// address space.
int jobThreads(int jobs, std::uint64_t inputBytes = 0);

// The size of the files named, as jobThreads weighs the input: standard input ("-") and what
// cannot be looked at count nothing.
std::uint64_t inputBytes(const std::vector<std::string>& paths);

}  // namespace ky
