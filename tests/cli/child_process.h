#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ky::test {

struct ChildResult {
  int exitStatus = -1;  // -1 when the child did not exit normally
  int signal = 0;       // the signal that ended it, if one did
  long peakKiB = 0;     // its peak resident memory
  std::string out;
  std::string err;
};

struct ChildOptions {
  std::string input;                      // fed to standard input, then closed
  std::optional<std::string> stdinPath;   // standard input reads this file instead of `input`
  std::optional<std::string> stdoutPath;  // standard output goes to this file instead of `out`
  bool stdoutReaderGone = false;          // standard output is a pipe nobody reads any more
};

// Runs program with args (argv[0] excluded) and waits for it. Fails the test on spawn errors.
ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const ChildOptions& options = {});

// Starts program with args, standard input, output and error on /dev/null, and returns at once.
// Fails the test on spawn errors.
int startChild(const std::string& program, const std::vector<std::string>& args);
// Waits for a started child: its wait status as waitpid gives it.
int waitChild(int pid);

}  // namespace ky::test
