#include "cli/depfile.h"

#include "platform/path_names.h"

namespace ky {

std::string depfileText(std::string_view target, const std::vector<std::string>& files,
                        bool phony) {
  std::string text = makeTarget(platform::withSlashes(std::string(target))) + ":";
  for (const std::string& file : files) {
    if (file != "-") text += " " + makePrerequisite(platform::withSlashes(file));
  }
  text += "\n";
  if (!phony) return text;
  for (const std::string& file : files) {
    if (file != "-") text += "\n" + makeTarget(platform::withSlashes(file)) + ":\n";
  }
  return text;
}

}  // namespace ky
