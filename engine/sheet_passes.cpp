#include "engine/sheet_passes.h"

namespace ky {

void writePasses(SheetPasses& passes, ConversionObserver& observer, TextSink& sink) {
  if (passes.spriteCount() <= 0) return;
  for (int pass = 0; pass < passes.passCount(); ++pass) {
    if (!passes.title(pass).empty()) sink.write(passes.title(pass));
    passes.write(pass, {1, passes.spriteCount()}, observer, sink);
  }
  if (!passes.closing().empty()) sink.write(passes.closing());
}

}  // namespace ky
