#include "cli/depfile.h"

#include "cli/diagnostics.h"
#include "cli/output_file.h"
#include "engine/quoting.h"
#include "platform/path_names.h"

namespace ky {

std::string makeEscaped(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 8);
  std::size_t backslashes = 0;
  for (const char c : name) {
    if (c == ' ' || c == '\t' || c == '#') {
      out.append(backslashes + 1, '\\');
    } else if (c == '$') {
      out += '$';
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
    out += c;
  }
  return out;
}

std::optional<std::string> makeNameProblem(std::string_view name) {
  if (name.find_first_of("\n\r") == std::string_view::npos) return std::nullopt;
  return "le nom " + quoted(name) +
         " contient un saut de ligne, que make ne sait pas lire: renommez le fichier";
}

std::string depfileText(std::string_view target, const std::vector<std::string>& pictures,
                        bool phony) {
  std::string text = makeEscaped(platform::withSlashes(std::string(target))) + ":";
  for (const std::string& picture : pictures) {
    if (picture != "-") text += " " + makeEscaped(platform::withSlashes(picture));
  }
  text += "\n";
  if (!phony) return text;
  for (const std::string& picture : pictures) {
    if (picture != "-") text += "\n" + makeEscaped(platform::withSlashes(picture)) + ":\n";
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
