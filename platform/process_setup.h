#pragma once

#include <string>
#include <vector>

// What ky-convert sets up for itself before it reads its arguments.
namespace ky::platform {

// The standard streams binary, the allocator tuned, past a file size limit a failing write
// rather than a signal.
void prepareProcess();

// The arguments after the program's name, in UTF-8 whatever the system's code page.
std::vector<std::string> programArguments(int argc, char** argv);

// The processors this process may run on (taskset, a container's share), 0 when unknown.
int usableProcessors();
// How many other tasks are running or ready to run on the machine right now, -1 when unknown.
int otherRunningTasks();
// Whether a limit on address space (ulimit -v) holds the process.
bool addressSpaceLimited();

}  // namespace ky::platform
