#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/conversion_observer.h"
#include "engine/convert_settings.h"
#include "engine/sheet_passes.h"
#include "engine/sprite_header.h"
#include "engine/text_sink.h"

namespace ky {

// What goes ahead of each sprite's rows in one block of text.
struct SpriteLead {
  HeaderVariant variant = HeaderVariant::Sprite16;
  int accumulator = 0;        // which header line (Graphlib: 0 light, 1 dark, 2 mask)
  std::string_view sizeLine;  // empty when the block has none
};

// The loop the writers share: for each sprite of the range, what Words puts ahead of it (header
// line and size line), then the rows putRows(n, out) puts into a buffer of kRowBytes, returning the
// end of what it put. Each sprite reaches the sink in at most two pieces. The observer, when there
// is one, hears of each sprite before its rows are read. A template so that the row code is
// inlined into the loop.
template <typename Words, std::size_t kRowBytes, typename PutRows>
void writeSprites(SpriteRange sprites, const ConvertSettings& settings, const SpriteLead& lead,
                  ConversionObserver* observer, TextSink& sink, PutRows putRows) {
  char rows[kRowBytes];
  std::string name;
  std::string leadText;
  for (int n = sprites.first; n <= sprites.last; ++n) {
    if (observer != nullptr) observer->spriteStarted(n);
    name.clear();
    appendSpriteName(name, settings, n);
    leadText.clear();
    Words::appendLead(leadText, settings, lead, n, name);
    if (!leadText.empty()) sink.write(leadText);
    const char* end = putRows(n, rows);
    sink.write(std::string_view(rows, static_cast<std::size_t>(end - rows)));
  }
}

}  // namespace ky
