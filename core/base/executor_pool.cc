/*
 * Runs each task on a reused or newly made worker. addTask takes a worker off the idle list, so no
 * other caller can pick it, and wraps the task so that the worker puts itself back afterwards. The
 * mutex guards the idle list and the count, and is never held while a task runs.
 */
#include "core/base/executor_pool.h"

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "core/base/poolable_executor.h"

namespace Base {

ExecutorPool& ExecutorPool::instance() {
  static ExecutorPool* pool = new ExecutorPool;
  return *pool;
}

ExecutorPool::ExecutorPool() : _workers(0) {}

ExecutorPool::~ExecutorPool() {}

void ExecutorPool::addTask(Task const& task) {
  boost::shared_ptr<PoolableExecutor> worker;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    if (!_idle.empty()) {
      worker = _idle.back();
      _idle.pop_back();
    }
  }
  if (!worker) {
    worker = boost::make_shared<PoolableExecutor>();
    boost::lock_guard<boost::mutex> lock(_mutex);
    ++_workers;
  }
  // The wrapper holds the worker until it has put it back on the idle list.
  worker->addTask([this, worker, task] {
    if (task) task();
    // Reached only when the task returns normally; the worker can be picked again from here on,
    // even before this wrapper has ended.
    returnWorker(worker);
  });
}

void ExecutorPool::returnWorker(
    boost::shared_ptr<PoolableExecutor> const& worker) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _idle.push_back(worker);
}

void ExecutorPool::addTaskAndWait(Task const& task) {
  // Uses no worker, so an exception from the task goes straight to the caller.
  if (task) task();
}

std::size_t ExecutorPool::workerCount() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _workers;
}

std::size_t ExecutorPool::idleWorkerCount() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _idle.size();
}

}  // namespace Base
