#pragma once

#include <string>

#include "conversion_observer.h"
#include "convert_settings.h"
#include "sprite_sheet.h"
#include "text_sink.h"

namespace ky {

// The one conversion entry point of the window and ky-convert: the writer of settings.size over the
// first `count` sprites of the source, its text handed to sink in pieces as it is made.
void convertSheet(const PixelSource& source, int count, const ConvertSettings& settings,
                  ConversionObserver& observer, TextSink& sink);

// The same text in one string (a StringSink reserved once). Throws std::bad_alloc when the text
// does not fit in memory.
std::string convertSheet(const PixelSource& source, int count, const ConvertSettings& settings,
                         ConversionObserver& observer);

}  // namespace ky
