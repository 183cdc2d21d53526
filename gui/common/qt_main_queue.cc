/*
 * Forwards the core's main-queue tasks to Qt's event loop through a dispatcher that install() sets
 * and uninstall() replaces with none.
 */
#include "gui/common/qt_main_queue.h"

#include <boost/make_shared.hpp>

#include "gui/common/gui_thread.h"

#include "core/base/main_queue.h"

namespace Tulk {

namespace {

class QtDispatcher : public Base::MainQueue::Dispatcher {
 public:
  void post(Base::Task const& task) override {
    // The task is captured by copy, since it runs after post() has returned.
    runOnGuiThread([task] { task(); });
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
