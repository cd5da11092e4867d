#include "conversion.h"

#include "sprite16_writer.h"
#include "sprite32_writer.h"

namespace ky {

void convertSheet(const PixelSource& source, int count, const ConvertSettings& settings,
                  ConversionObserver& observer, TextSink& sink) {
  const SpriteSheet sheet(source, settings.size);
  if (settings.size == SpriteSize::Small)
    Sprite16Writer().write(sheet, count, settings, observer, sink);
  else
    Sprite32Writer().write(sheet, count, settings, observer, sink);
}

std::string convertSheet(const PixelSource& source, int count, const ConvertSettings& settings,
                         ConversionObserver& observer) {
  StringSink sink(settings.size == SpriteSize::Small ? Sprite16Writer::sizeBound(count, settings)
                                                     : Sprite32Writer::sizeBound(count, settings));
  convertSheet(source, count, settings, observer, sink);
  return sink.take();
}

}  // namespace ky
