#include "window/progress_observer.h"

#include <QProgressBar>

#include <algorithm>
#include <climits>
#include <utility>

namespace ky {

ProgressObserver::ProgressObserver(QProgressBar& bar, std::function<void(int)> followSprite,
                                   int sprites, std::uint64_t pixelsPerSprite)
    : bar_(bar),
      followSprite_(std::move(followSprite)),
      sprites_(sprites),
      total_(static_cast<std::uint64_t>(std::max(0, sprites)) * pixelsPerSprite) {
  scale_ = std::max<std::uint64_t>(1, (total_ + INT_MAX - 1) / INT_MAX);
  // The bar cannot show more positions than it has device pixels.
  steps_ = static_cast<std::uint64_t>(std::max(1, bar.width()));
  bar_.setMinimum(0);
  bar_.setMaximum(static_cast<int>(total_ / scale_));
  bar_.setValue(0);
  setPixelMark(total_ == 0 ? kNoMark : 1);
}

void ProgressObserver::spriteStarted(int n) {
  const std::uint64_t done = pixelCount();
  if (n != sprites_ && done < nextFollow_) return;
  nextFollow_ = done + total_ / steps_;
  followSprite_(n);
}

void ProgressObserver::pixelMarkReached(std::uint64_t count) {
  show(count);
}

void ProgressObserver::show(std::uint64_t count) {
  constexpr auto kFrame = std::chrono::milliseconds(16);
  const auto now = std::chrono::steady_clock::now();
  if (count >= total_ || now - lastShown_ >= kFrame) {
    bar_.setValue(static_cast<int>(std::min(count, total_) / scale_));
    lastShown_ = now;
  }
  if (count >= total_) {
    setPixelMark(kNoMark);
    return;
  }
  // The next count at which the filled part grows by a device pixel, and the last one.
  const std::uint64_t drawn = count * steps_ / total_;
  const std::uint64_t next = ((drawn + 1) * total_ + steps_ - 1) / steps_;
  setPixelMark(std::min(std::max(next, count + 1), total_));
}

void ProgressObserver::finish() {
  show(pixelCount());
}

}  // namespace ky
