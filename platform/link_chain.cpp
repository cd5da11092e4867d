/*
 * Walks symbolic links by name, collecting each one until a name is no link or cannot be read.
 */
#include "platform/link_chain.h"

#include "platform/file_calls.h"
#include "platform/path_names.h"

namespace ky::platform {

std::vector<std::string> linkChain(const std::string& path) {
  std::vector<std::string> chain{path};
  FileStatus status;
  // The size counts path itself, so a loop of links ends at 41 names.
  while (chain.size() <= 40 && linkStatusAt(chain.back(), status) == 0 &&
         status.type == FileType::Link) {
    std::string target;
    if (readLink(chain.back(), target) != 0 || target.empty()) break;
    chain.push_back(target.starts_with('/') ? target : folderOf(chain.back()) + "/" + target);
  }
  return chain;
}

}  // namespace ky::platform
