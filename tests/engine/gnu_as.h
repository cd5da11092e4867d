#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ky::test {

// What m68k GNU as in MRI mode made of a source: its exit status, its messages (one per line,
// "t.s:LINE: Warning: …" or "… Error: …") and the bytes of its .text section.
struct Assembled {
  int exitStatus = -1;
  std::string messages;
  std::string bytes;
  bool clean() const { return exitStatus == 0 && messages.empty(); }
};

// Whether m68k-linux-gnu-as is installed (binutils-m68k-linux-gnu).
bool haveMriAssembler();
// Assembles source with `m68k-linux-gnu-as --mri`; nothing when the assembler is missing.
std::optional<Assembled> assembleMri(std::string_view source);

}  // namespace ky::test
