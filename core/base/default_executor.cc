/*
 * Sends work to the main thread by two routes that meet in the main queue. DefaultExecutorImpl
 * posts there directly, and MainExecutor goes through defaultExecutor, so tasks from both share
 * one queue.
 */
#include "core/base/default_executor.h"

#include "core/base/main_queue.h"

namespace Base {

boost::shared_ptr<IExecutor> const& defaultExecutor() {
  // Never destroyed: deliveries may still be posted while the process exits.
  static boost::shared_ptr<IExecutor>* executor =
      new boost::shared_ptr<IExecutor>(new DefaultExecutorImpl);
  return *executor;
}

void DefaultExecutorImpl::addTask(Task const& task) { MainQueue::post(task); }

void DefaultExecutorImpl::addTaskAndWait(Task const& task) {
  MainQueue::postAndWait(task);
}

MainExecutor& MainExecutor::instance() {
  // Allocated once and never deleted, so references to it stay valid during process exit.
  static MainExecutor* executor = new MainExecutor;
  return *executor;
}

void MainExecutor::addTask(Task const& task) { defaultExecutor()->addTask(task); }

void MainExecutor::addTaskAndWait(Task const& task) {
  defaultExecutor()->addTaskAndWait(task);
}

}  // namespace Base
