#pragma once

#include <string>

#include "engine/conversion_observer.h"
#include "engine/convert_settings.h"
#include "engine/parallel/task_pool.h"
#include "engine/sprite_sheet.h"
#include "engine/text_sink.h"

namespace ky {

// The one conversion entry point of the window and ky-convert: the writer of settings.size over the
// first `count` sprites of the source, its text handed to sink in pieces as it is made.
void convertSheet(const PixelSource& source, int count, const ConvertSettings& settings,
                  ConversionObserver& observer, TextSink& sink);

// How ky-convert shares a conversion among threads.
struct ConversionThreads {
  int threads = 1;
  int chunkSprites = 0;      // sprites a chunk holds; 0: about 256 KiB of text each
  TaskPool* pool = nullptr;  // the threads already started, when there are
};

// The same text made on up to threads.threads threads: ranges of sprites, each into its own
// buffer, handed to sink in order as they complete, a few chunks a thread in flight at most.
// Sheets too small to pay for threads, and threads.threads of 1, are converted on the caller's
// thread. There is no observer: the window, which follows the sprites in order, converts with
// the overload above.
void convertSheet(const PixelSource& source, int count, const ConvertSettings& settings,
                  const ConversionThreads& threads, TextSink& sink);

// The same text in one string (a StringSink reserved once). Throws std::bad_alloc when the text
// does not fit in memory.
std::string convertSheet(const PixelSource& source, int count, const ConvertSettings& settings,
                         ConversionObserver& observer);

}  // namespace ky
