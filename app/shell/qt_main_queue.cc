/*
 * Carries the core's main-queue tasks into Qt's event loop. Between install and uninstall, each
 * posted task is queued on the application object and runs on its thread, after post has returned.
 */
#include "app/shell/qt_main_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <boost/make_shared.hpp>

#include "core/base/main_queue.h"

namespace Tulk {

namespace {

class QtDispatcher : public Base::MainQueue::Dispatcher {
 public:
  void post(Base::Task const& task) override {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;  // the program is ending; nothing runs any more
    // The task is copied into the closure, as the caller's reference may be gone by the time it
    // runs.
    QMetaObject::invokeMethod(application, [task] { task(); }, Qt::QueuedConnection);
  }
};

}  // namespace

void QtMainQueue::install() {
  Base::MainQueue::setMainThread();
  Base::MainQueue::setDispatcher(boost::make_shared<QtDispatcher>());
}

void QtMainQueue::uninstall() {
  Base::MainQueue::setDispatcher(boost::shared_ptr<Base::MainQueue::Dispatcher>());
}

}  // namespace Tulk
