#pragma once

#include <cstddef>
#include <string_view>

namespace ky {

// A text file as editors save it: a UTF-8 byte-order mark at its start is no part of the text.
std::string_view withoutByteOrderMark(std::string_view text);

// The number, from 1, of the first line holding a NUL byte, or 0. A NUL ends a name where the
// system reads it: such a file is refused, not cut short.
std::size_t lineWithNul(std::string_view text);

}  // namespace ky
