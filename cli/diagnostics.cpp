#include "cli/diagnostics.h"

#include <string>

#include "cli/output_file.h"
#include "platform/file_calls.h"

namespace ky {

void complain(std::string_view subject, std::string_view reason) {
  std::string line;
  line.reserve(kProgram.size() + subject.size() + reason.size() + 8);
  line.append(kProgram).append(": ").append(subject).append(": ").append(reason).append("\n");
  try {
    writeAll(platform::kStandardErrorFd, line);
  } catch (const IoError&) {
    // Nowhere left to tell.
  }
}

}  // namespace ky
