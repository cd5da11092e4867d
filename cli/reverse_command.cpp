#include "cli/reverse_command.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "cli/diagnostics.h"
#include "cli/exit_status.h"
#include "cli/job_threads.h"
#include "cli/output_file.h"
#include "engine/parallel/task_pool.h"
#include "engine/reverse/sprite_binary_reader.h"
#include "picture/files/input_bytes.h"
#include "picture/model/picture.h"
#include "picture/reverse/reverse_text.h"
#include "picture/reverse/sprite_bitmap_writer.h"
#include "platform/file_calls.h"

namespace ky {
namespace {

// Well above the text of the largest picture Ky reads (about 0.5 GiB of 16×16 rows), so that
// `ky-convert --reverse - < /dev/zero` stops.
constexpr std::size_t kMaxTextBytes = std::size_t{1} << 30;

constexpr std::string_view kNoMemory = "mémoire insuffisante pour lire le texte";

bool refuseIfChanged(const InputBytes& input, const std::string& subject) {
  if (!input.changed()) return false;
  complain(subject, kFileChanged);
  return true;
}

}  // namespace

int runReverse(const ReverseOptions& options) {
  // A bitmap on a terminal is noise at best, and can set the terminal's modes.
  if (!options.output && !options.standardOutputChosen &&
      platform::isTerminal(platform::kStandardOutputFd)) {
    complain(kStandardOutput,
             "c'est un terminal, le bitmap n'y est pas écrit; indiquez -o FICHIER (ou -o - pour "
             "l'y écrire quand même)");
    return kExitUsage;
  }
  const std::string subject = options.text == "-" ? std::string(kStandardInput) : options.text;
  InputBytes input;
  try {
    input = options.text == "-"
                ? InputBytes::readDescriptor(platform::kStandardInputFd, kMaxTextBytes)
                : InputBytes::readFile(options.text, kMaxTextBytes);
  } catch (const IoError& e) {
    complain(subject, e.what());
    return kExitBadInput;
  }
  return reverseInput(input, subject, options);
}

int reverseInput(const InputBytes& input, const std::string& subject,
                 const ReverseOptions& options) {
  const auto bytes = input.bytes();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // One set of threads for reading the text and making the bitmap.
  TaskPool pool(jobThreads(options.jobs));
  ReadThreads reading{pool.threads(), 0, &pool};
  // Each part's pages of a mapped text given back on its thread: unmapped at the end, all on this
  // one, they took as long as making the bitmap (20 ms of 522 MB).
  reading.partRead = [&input](std::string_view part) {
    input.dropPages({reinterpret_cast<const std::uint8_t*>(part.data()), part.size()});
  };
  std::optional<SpritePlanes> sprites;
  try {
    sprites = options.binary ? readBinaryForBitmap(text, options.layout, reading)
                             : readTextForBitmap(text, options.layout, reading);
  } catch (const SpriteBinaryError& e) {
    if (refuseIfChanged(input, subject)) return kExitBadInput;
    complain(subject, e.what());
    return kExitBadInput;
  } catch (const SpriteTextError& e) {
    // A text cut short while it was read fails on the zeros where it was cut.
    if (refuseIfChanged(input, subject)) return kExitBadInput;
    complain(subject + ":" + std::to_string(e.line()), e.what());
    return kExitBadInput;
  } catch (const std::bad_alloc&) {
    complain(subject, kNoMemory);
    return kExitBadInput;
  }
  // Cut at a line start, or rewritten with another text, it reads without a fault: only the file
  // can tell. The whole text is read before the first byte goes out.
  if (refuseIfChanged(input, subject)) return kExitBadInput;
  // The cells a last row of the grid leaves empty must not make a picture Ky no longer reads.
  if (spriteGridPixels(*sprites, options.columns) > Picture::kMaxPixels) {
    complain(subject, "la grille de " + std::to_string(options.columns) +
                          " colonnes serait trop grande pour être relue; indiquez moins de "
                          "colonnes avec --columns");
    return kExitBadInput;
  }
  const bool written = deliverResult(options.output, subject, kNoMemory, [&](TextSink& sink) {
    writeSpriteGrid(*sprites, options.columns, pool.threads(), sink, options.shades, &pool);
  });
  return written ? kExitOk : kExitBadInput;
}

}  // namespace ky
