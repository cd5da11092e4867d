#pragma once

#include <string_view>

namespace ky {

// How ky-convert names itself and the standard streams in its messages.
inline constexpr std::string_view kProgram = "ky-convert";
inline constexpr std::string_view kStandardInput = "entrée standard";
inline constexpr std::string_view kStandardOutput = "sortie standard";

// One line on standard error, its control characters and broken UTF-8 shown as \xHH: a name or
// a line read from a file can neither break the line nor drive the terminal. A failing standard
// error is ignored: there is nowhere left to tell.
void tellLine(std::string_view line);

// The same for "ky-convert: SUBJECT: REASON".
void complain(std::string_view subject, std::string_view reason);
// "ky-convert: REASON", for a line that names its files itself.
void complain(std::string_view reason);

}  // namespace ky
