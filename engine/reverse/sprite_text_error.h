#pragma once

#include <stdexcept>
#include <string>

namespace ky {

// Assembler text that cannot be read back into sprites: what() is one French line naming the
// reason, line() the 1-based line it stands on.
class SpriteTextError : public std::runtime_error {
 public:
  SpriteTextError(int line, const std::string& reason) : std::runtime_error(reason), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

}  // namespace ky
