#include "cli/depfile.h"

namespace ky {

std::string depfileText(std::string_view target, const std::vector<std::string>& files,
                        bool phony) {
  std::string text = makeTarget(target) + ":";
  for (const std::string& file : files) {
    if (file != "-") text += " " + makePrerequisite(file);
  }
  text += "\n";
  if (!phony) return text;
  for (const std::string& file : files) {
    if (file != "-") text += "\n" + makeTarget(file) + ":\n";
  }
  return text;
}

}  // namespace ky
