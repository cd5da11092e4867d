#include "window/window_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the registration function in the enclosing namespace, so it is called
// from the global one.
static void registerKyResources() {
  Q_INIT_RESOURCE(ky);
}

namespace ky {

void initWindowResources() {
  registerKyResources();
}

}  // namespace ky
