#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "engine/conversion_observer.h"

class QProgressBar;

namespace ky {

// Attaches the window to a running conversion: a sprite started is handed to the window, which
// moves the scroll bar (and so the preview and the name list) to it; each pixel read raises the
// progress count by one.
//
// Both are paced by what can be seen. QProgressBar::setValue repaints at once and a conversion
// reads millions of pixels, so the count reaches the bar only when its filled part would grow, and
// at most once a frame (the end excepted). Moving to a sprite costs about 10 µs (the list re-lays
// out its edit field), so with thousands of sprites the window follows once per drawn step of the
// bar, and always to the last sprite. Nothing is drawn between those moments anyway: no events are
// processed until the end.
class ProgressObserver final : public ConversionObserver {
 public:
  // Sets the bar to 0 .. sprites · pixelsPerSprite (scaled down when that does not fit its int
  // range), value 0.
  ProgressObserver(QProgressBar& bar, std::function<void(int)> followSprite, int sprites,
                   std::uint64_t pixelsPerSprite);

  void spriteStarted(int n) override;
  // Puts the final count on the bar, whatever the pacing left out.
  void finish();

 protected:
  void pixelMarkReached(std::uint64_t count) override;

 private:
  void show(std::uint64_t count);

  QProgressBar& bar_;
  std::function<void(int)> followSprite_;
  int sprites_;
  std::uint64_t total_;
  std::uint64_t scale_ = 1;  // pixels per progress step
  std::uint64_t steps_ = 1;  // drawn positions of the bar
  std::uint64_t nextFollow_ = 0;
  std::chrono::steady_clock::time_point lastShown_{};
};

}  // namespace ky
