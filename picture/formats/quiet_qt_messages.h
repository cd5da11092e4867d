#pragma once

#include <QtGlobal>

namespace ky {

// While it lives, Qt's log lines (its image readers' warnings, libpng's through them) go nowhere:
// a refusal is told once, in French, by whoever catches it. The handler that was there before is
// put back on destruction.
class QuietQtMessages {
 public:
  QuietQtMessages();
  QuietQtMessages(const QuietQtMessages&) = delete;
  QuietQtMessages& operator=(const QuietQtMessages&) = delete;
  ~QuietQtMessages();

 private:
  QtMessageHandler previous_;
};

}  // namespace ky
