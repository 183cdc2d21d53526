#include "core/base/background_executor.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/executor_pool.h"
#include "core/base/task_waiter.h"

namespace Base {

BackgroundExecutor& BackgroundExecutor::instance() {
  static BackgroundExecutor* executor = new BackgroundExecutor;
  return *executor;
}

// The pool hands each task to an idle worker or a new one, which is what
// keeps blocked tasks from starving the rest.
void BackgroundExecutor::addTask(Task const& task) {
  ExecutorPool::instance().addTask(task);
}

void BackgroundExecutor::addTaskAndWait(Task const& task) {
  postAndWaitUntilRun(
      [](Task const& t) { ExecutorPool::instance().addTask(t); }, task);
}

}  // namespace Base
