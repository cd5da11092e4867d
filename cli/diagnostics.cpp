#include "cli/diagnostics.h"

#include <string>

#include "cli/descriptor_sink.h"
#include "engine/quoting.h"
#include "picture/files/io_error.h"
#include "platform/file_calls.h"

namespace ky {

void tellLine(std::string_view line) {
  std::string shown = visible(line);
  shown += '\n';
  try {
    writeAll(platform::kStandardErrorFd, shown);
  } catch (const IoError&) {
    // Nowhere left to tell.
  }
}

void complain(std::string_view subject, std::string_view reason) {
  std::string line;
  line.reserve(kProgram.size() + subject.size() + reason.size() + 8);
  line.append(kProgram).append(": ").append(subject).append(": ").append(reason);
  tellLine(line);
}

void complain(std::string_view reason) {
  tellLine(std::string(kProgram).append(": ").append(reason));
}

}  // namespace ky
