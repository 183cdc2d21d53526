#include "gui/common/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#if defined(__SANITIZE_THREAD__)
#include <mutex>
#endif

namespace Tulk {

namespace {

#if defined(__SANITIZE_THREAD__)
// Qt's event queue and its thread pool hand the task over under locks
// ThreadSanitizer cannot see (the distribution's Qt is compiled without it),
// so every task would look like a race with the thread that made it. In such
// a build the hand-over also passes this mutex: the poster holds it while
// posting, the task takes it before it runs, which orders everything the
// poster did before the task.
std::mutex& handOverMutex() {
  static std::mutex* const mutex = new std::mutex;
  return *mutex;
}

// What is posted while the poster holds the hand-over mutex. A lambda, not a
// std::function: calling a std::function reads it before the mutex is taken.
auto receivedAfterPosting(std::function<void()> task) {
  return [task = std::move(task)] {
    { std::lock_guard<std::mutex> const received(handOverMutex()); }
    task();
  };
}
#endif

}  // namespace

void runOnGuiThread(std::function<void()> task) {
  QCoreApplication* const application = QCoreApplication::instance();
  if (!application) return;  // the program is ending; nothing runs any more
  runOnGuiThread(application, std::move(task));
}

void runOnGuiThread(QObject* context, std::function<void()> task) {
#if defined(__SANITIZE_THREAD__)
  std::lock_guard<std::mutex> const posting(handOverMutex());
  QMetaObject::invokeMethod(context, receivedAfterPosting(std::move(task)), Qt::QueuedConnection);
#else
  QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
#endif
}

void runOnPool(QThreadPool& pool, std::function<void()> task) {
#if defined(__SANITIZE_THREAD__)
  std::lock_guard<std::mutex> const posting(handOverMutex());
  pool.start(receivedAfterPosting(std::move(task)));
#else
  pool.start(std::move(task));
#endif
}

}  // namespace Tulk
