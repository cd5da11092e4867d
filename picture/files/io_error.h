#pragma once

#include <stdexcept>

#include "picture/model/refusal_messages.h"

namespace ky {

// A failed read or write; what() is a short French reason without the file name.
class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void throwIoError(int error) {
  throw IoError(systemErrorText(error));
}

}  // namespace ky
