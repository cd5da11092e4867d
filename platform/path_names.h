#pragma once

#include <string>
#include <string_view>

// Paths split as the system reads them: "/" everywhere, and "\" as well on Windows.
namespace ky::platform {

// Where the last separator of path is, or npos.
std::size_t lastSeparator(std::string_view path);
// The folder holding path's last name: "." when there is none, "/" at the root.
std::string folderOf(const std::string& path);
// The last name of path.
std::string nameOf(const std::string& path);
// The last name without its extension, as std::filesystem's stem().
std::string stemOf(const std::string& path);
// path with "/" between its names, as make and CMake want them everywhere.
std::string withSlashes(std::string path);

}  // namespace ky::platform
