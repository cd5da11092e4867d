#include "cli/diagnostics.h"

#include <unistd.h>

#include <string>

#include "cli/descriptor_sink.h"
#include "picture/files/io_error.h"

namespace ky {

namespace {

void tellLine(const std::string& line) {
  try {
    writeAll(STDERR_FILENO, line);
  } catch (const IoError&) {
    // Nowhere left to tell.
  }
}

}  // namespace

void complain(std::string_view subject, std::string_view reason) {
  std::string line;
  line.reserve(kProgram.size() + subject.size() + reason.size() + 8);
  line.append(kProgram).append(": ").append(subject).append(": ").append(reason).append("\n");
  tellLine(line);
}

void complain(std::string_view reason) {
  tellLine(std::string(kProgram).append(": ").append(reason).append("\n"));
}

}  // namespace ky
