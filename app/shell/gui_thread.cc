/*
 * Posts a task to the application object's event loop, never running it inside the call.
 */
#include "app/shell/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace Tulk {

void runOnGuiThread(std::function<void()> task) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

}  // namespace Tulk
