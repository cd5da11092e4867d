#include "engine/conversion.h"

#include <algorithm>
#include <memory>

#include "engine/parallel/ordered_writer.h"
#include "engine/sheet_passes.h"
#include "engine/sprite16_writer.h"
#include "engine/sprite32_writer.h"

namespace ky {
namespace {

// Small enough to stay in a core's cache until it is written out, large enough that handing
// chunks over costs nothing next to making them.
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;
// Chunks a thread may have made and waiting for their turn, so that one slow chunk does not stop
// the others; however many threads, the chunks in flight hold at most kInFlightBytes.
constexpr int kChunksPerThread = 4;
constexpr std::size_t kInFlightBytes = std::size_t{32} << 20;

std::unique_ptr<SheetPasses> passesFor(const SpriteSheet& sheet, int count,
                                       const ConvertSettings& settings) {
  if (settings.size == SpriteSize::Small)
    return std::make_unique<Sprite16Passes>(sheet, count, settings);
  return std::make_unique<Sprite32Passes>(sheet, count, settings);
}

}  // namespace

void convertSheet(const PixelSource& source, int count, const ConvertSettings& settings,
                  ConversionObserver& observer, TextSink& sink) {
  const SpriteSheet sheet(source, settings.size);
  writePasses(*passesFor(sheet, count, settings), observer, sink);
}

void convertSheet(const PixelSource& source, int count, const ConvertSettings& settings,
                  const ConversionThreads& threads, TextSink& sink) {
  const SpriteSheet sheet(source, settings.size);
  const std::unique_ptr<SheetPasses> passes = passesFor(sheet, count, settings);
  const std::size_t bound = passes->spriteBound();
  const int perChunk = threads.chunkSprites > 0
                           ? threads.chunkSprites
                           : static_cast<int>(std::max<std::size_t>(1, kChunkBytes / bound));
  const int chunks = count <= 0 ? 0 : 1 + (count - 1) / perChunk;
  if (threads.threads < 2 || chunks < 2) {
    ConversionObserver quiet;
    writePasses(*passes, quiet, sink);
    return;
  }
  const std::size_t chunkBytes = static_cast<std::size_t>(perChunk) * bound;
  const int inFlight = static_cast<int>(
      std::clamp<std::size_t>(kInFlightBytes / chunkBytes, 1,
                              static_cast<std::size_t>(kChunksPerThread * threads.threads)));
  for (int pass = 0; pass < passes->passCount(); ++pass) {
    if (!passes->title(pass).empty()) sink.write(passes->title(pass));
    const auto produce = [&](int i, std::string& buffer) {
      const int first = 1 + i * perChunk;
      const int last = first + std::min(perChunk, count - first + 1) - 1;
      buffer.reserve(chunkBytes);
      ConversionObserver quiet;
      AppendSink chunk(buffer);
      passes->write(pass, {first, last}, quiet, chunk);
    };
    writeInOrder(threads.threads, chunks, inFlight, produce, sink, threads.pool);
  }
  if (!passes->closing().empty()) sink.write(passes->closing());
}

std::string convertSheet(const PixelSource& source, int count, const ConvertSettings& settings,
                         ConversionObserver& observer) {
  StringSink sink(settings.size == SpriteSize::Small ? Sprite16Writer::sizeBound(count, settings)
                                                     : Sprite32Writer::sizeBound(count, settings));
  convertSheet(source, count, settings, observer, sink);
  return sink.take();
}

}  // namespace ky
