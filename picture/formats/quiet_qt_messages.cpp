/*
 * Swaps Qt's process-wide message handler for one that drops everything, so overlapping instances
 * must end in reverse order.
 */
#include "picture/formats/quiet_qt_messages.h"

namespace ky {
namespace {

void discard(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

QuietQtMessages::QuietQtMessages() : previous_(qInstallMessageHandler(discard)) {}

QuietQtMessages::~QuietQtMessages() {
  qInstallMessageHandler(previous_);
}

}  // namespace ky
