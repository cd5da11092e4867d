#include "tests/engine/gnu_as.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ky::test {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool haveMriAssembler() {
  return run("command -v m68k-linux-gnu-as >/dev/null 2>&1") == 0;
}

std::optional<Assembled> assembleMri(std::string_view source) {
  if (!haveMriAssembler()) return std::nullopt;
  std::string pattern = (fs::temp_directory_path() / "ky-gnu-as-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  const fs::path dir = pattern;
  std::ofstream(dir / "t.s", std::ios::binary) << source;
  Assembled result;
  // Run from the folder, so that messages name "t.s" whatever the folder is.
  result.exitStatus = run("cd '" + dir.string() +
                          "' && m68k-linux-gnu-as --mri -o t.o t.s 2>err && "
                          "m68k-linux-gnu-objcopy -O binary -j .text t.o t.bin");
  std::string messages = slurp(dir / "err");
  // The heading GNU as puts above any message says nothing of its own.
  if (const std::string heading = "t.s: Assembler messages:\n"; messages.starts_with(heading))
    messages.erase(0, heading.size());
  result.messages = messages;
  result.bytes = slurp(dir / "t.bin");
  fs::remove_all(dir);
  return result;
}

}  // namespace ky::test
