#pragma once

#include <string>
#include <string_view>

namespace ky {

// Text as a terminal may show it: every byte below 0x20, 0x7F, each byte of a C1 control
// (U+0080 to U+009F) and each byte that is not part of valid UTF-8 written as \xHH, so that a
// name or a line read from a file can neither break a message's line nor drive the terminal.
std::string visible(std::string_view text);

// A name or a piece of text as the French messages show it: « text », made visible.
std::string quoted(std::string_view text);

// A token of a text being read, quoted the same way but cut short after 40 bytes (without
// splitting a UTF-8 character), so that a line of garbage stays a one-line message.
std::string shownToken(std::string_view token);

}  // namespace ky
