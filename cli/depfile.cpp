#include "cli/depfile.h"

#include "cli/diagnostics.h"
#include "cli/output_file.h"

namespace ky {

std::string depfileText(std::string_view target, const std::vector<std::string>& pictures,
                        bool phony) {
  std::string text = makeTarget(target) + ":";
  for (const std::string& picture : pictures) {
    if (picture != "-") text += " " + makePrerequisite(picture);
  }
  text += "\n";
  if (!phony) return text;
  for (const std::string& picture : pictures) {
    if (picture != "-") text += "\n" + makeTarget(picture) + ":\n";
  }
  return text;
}

bool deliverDepfile(const ConvertOptions& options) {
  const std::string target = options.depTarget ? *options.depTarget : options.output.value_or("-");
  const std::string text = depfileText(target, options.pictures, options.depPhony);
  return deliverResult(options.depfile, *options.depfile, "mémoire insuffisante",
                       [&text](TextSink& sink) { sink.write(text); });
}

}  // namespace ky
