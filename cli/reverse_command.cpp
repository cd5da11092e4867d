#include "cli/reverse_command.h"

#include <unistd.h>

#include <string>
#include <string_view>

#include "cli/convert_command.h"
#include "cli/diagnostics.h"
#include "cli/job_threads.h"
#include "cli/output_file.h"
#include "engine/sprite_binary_reader.h"
#include "picture/files/input_bytes.h"
#include "picture/reverse/reverse_text.h"

namespace ky {
namespace {

// Well above the text of the largest picture Ky reads (about 0.5 GiB of 16×16 rows), so that
// `ky-convert --reverse - < /dev/zero` stops.
constexpr std::size_t kMaxTextBytes = std::size_t{1} << 30;

bool writeBitmap(std::string_view subject, std::string_view text, const ReverseOptions& options) {
  const int threads = jobThreads(options.jobs);
  // The whole text is read before the first byte goes out.
  return deliverResult(options.output, subject, "mémoire insuffisante pour lire le texte",
                       [&](TextSink& sink) {
                         if (options.binary)
                           reverseBinary(text, options.layout, threads, sink);
                         else
                           reverseText(text, options.layout, threads, sink);
                       });
}

}  // namespace

int runReverse(const ReverseOptions& options) {
  const std::string subject = options.text == "-" ? std::string(kStandardInput) : options.text;
  InputBytes input;
  try {
    input = options.text == "-" ? InputBytes::readDescriptor(STDIN_FILENO, kMaxTextBytes)
                                : InputBytes::readFile(options.text, kMaxTextBytes);
  } catch (const IoError& e) {
    complain(subject, e.what());
    return kExitBadInput;
  }
  const auto bytes = input.bytes();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  try {
    if (!writeBitmap(subject, text, options)) return kExitBadInput;
  } catch (const SpriteBinaryError& e) {
    complain(subject, input.changed() ? std::string_view(kFileChanged) : e.what());
    return kExitBadInput;
  } catch (const SpriteTextError& e) {
    // A text cut short while it was read fails on the zeros where it was cut.
    if (input.changed()) {
      complain(subject, kFileChanged);
      return kExitBadInput;
    }
    complain(subject + ":" + std::to_string(e.line()), e.what());
    return kExitBadInput;
  }
  return kExitOk;
}

}  // namespace ky
