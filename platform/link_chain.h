#pragma once

#include <string>
#include <vector>

namespace ky::platform {

// path, then each name its symbolic links lead to in turn (a relative one from the link's own
// folder), as the system follows them: at most 40 links.
std::vector<std::string> linkChain(const std::string& path);

}  // namespace ky::platform
