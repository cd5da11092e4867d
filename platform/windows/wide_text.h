#pragma once

#include <string>
#include <string_view>

// Windows' calls take UTF-16; Ky holds UTF-8 inside.
namespace ky::platform {

std::wstring wideOf(std::string_view text);
std::string utf8Of(std::wstring_view text);
// The errno value closest to a GetLastError() code.
int errnoOf(unsigned long error);
// Sets errno from GetLastError() and returns -1.
int failWithLastError();

}  // namespace ky::platform
