/*
 * Runs queued tasks one after another on a single worker thread. addTask() queues a task and wakes
 * run(), which empties the queue before it looks at the stop flag; addTaskAndWait() wraps the task
 * so that its end and any exception reach the caller. _mutex guards the queue and both flags and
 * is released while a task runs, so tasks may add others.
 */
#include "core/base/poolable_executor.h"

#include <boost/exception_ptr.hpp>
#include <boost/thread/locks.hpp>

namespace Base {

PoolableExecutor::PoolableExecutor()
    : _stop(false), _hasWork(false), _thread(new Thread([this] { run(); })) {}

PoolableExecutor::~PoolableExecutor() {
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    // The worker waits on _hasWork alone, so setting only _stop would leave it asleep and the join
    // below would never return.
    _hasWork = true;
    _stop = true;
    _condition.notify_one();
  }
  if (_thread->isCurrent()) {
    // The last reference went away inside one of our own tasks.
    _thread->detach();
  } else {
    _thread->join();
  }
}

void PoolableExecutor::run() {
  boost::unique_lock<boost::mutex> lock(_mutex);
  for (;;) {
    while (!_hasWork) _condition.wait(lock);
    _hasWork = false;
    while (!_queue.empty()) {
      Task task;
      task.swap(_queue.front());
      _queue.pop_front();
      lock.unlock();
      if (task) task();
      // Cleared before relocking, because a captured object's destructor may call addTask(), which
      // needs the mutex.
      task.clear();
      lock.lock();
    }
    if (_stop) return;
  }
}

void PoolableExecutor::addTask(Task const& task) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _queue.push_back(task);
  _hasWork = true;
  _condition.notify_one();
}

void PoolableExecutor::addTaskAndWait(Task const& task) {
  if (_thread->isCurrent()) {
    if (task) task();
    return;
  }
  boost::mutex mutex;
  boost::condition_variable cond;
  bool done = false;
  boost::exception_ptr error;
  addTask([&] {
    try {
      if (task) task();
    } catch (...) {
      error = boost::current_exception();
    }
    // done, cond and mutex are the caller's locals. Notifying under the lock keeps the caller from
    // returning and destroying them before notify_one() has finished.
    boost::lock_guard<boost::mutex> lock(mutex);
    done = true;
    cond.notify_one();
  });
  {
    boost::unique_lock<boost::mutex> lock(mutex);
    while (!done) cond.wait(lock);
  }
  if (error) boost::rethrow_exception(error);
}

}  // namespace Base
