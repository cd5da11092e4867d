#pragma once

#include <stdexcept>

namespace ky {

// A picture that cannot be loaded. what() is one French line naming the reason, without the file
// name: callers put that in front.
class PictureError : public std::runtime_error {
  using runtime_error::runtime_error;
};

}  // namespace ky
