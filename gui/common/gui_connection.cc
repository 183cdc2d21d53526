/*
 * Asserts that the caller runs on the application object's thread; before that object exists, any
 * thread passes.
 */
#include "gui/common/gui_connection.h"

#include <QCoreApplication>
#include <QThread>

namespace Tulk {

void assertOnGuiThread() {
  QCoreApplication* const application = QCoreApplication::instance();
  Q_ASSERT_X(!application || QThread::currentThread() == application->thread(),
             "connectOnGuiThread", "a core delivery ran off the GUI thread");
  (void)application;
}

}  // namespace Tulk
