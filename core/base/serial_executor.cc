/*
 * Tasks wait in a queue guarded by one mutex, and the running flag decides who hands a drain to
 * the pool. The addTask that finds it clear sets it and posts drainQueue; later calls merely
 * append. The drain takes one task at a time until the queue is empty.
 */
#include "core/base/serial_executor.h"

#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>

#include "core/base/executor_pool.h"
#include "core/base/task_waiter.h"

namespace Base {

SerialExecutor::SerialExecutor() : _state(boost::make_shared<State>()) {}

SerialExecutor::~SerialExecutor() {}

void SerialExecutor::addTask(Task const& task) {
  {
    boost::lock_guard<boost::mutex> lock(_state->mutex);
    _state->queue.push_back(task);
    if (_state->running) return;
    _state->running = true;
  }
  // The drain captures the shared state, not this, so it can outlive the executor.
  boost::shared_ptr<State> state = _state;
  ExecutorPool::instance().addTask([state] { drainQueue(state); });
}

void SerialExecutor::drainQueue(boost::shared_ptr<State> const& state) {
  for (;;) {
    Task task;
    {
      boost::lock_guard<boost::mutex> lock(state->mutex);
      if (state->queue.empty()) {
        // Cleared in the same locked section as the empty check: a concurrent addTask is either
        // seen by this drain or starts another.
        state->running = false;
        state->drainingThread = std::thread::id();
        return;
      }
      task.swap(state->queue.front());
      state->queue.pop_front();
      state->drainingThread = std::this_thread::get_id();
    }
    if (task) task();
  }
}

std::size_t SerialExecutor::queuedTaskCount() const {
  boost::lock_guard<boost::mutex> lock(_state->mutex);
  return _state->queue.size();
}

void SerialExecutor::addTaskAndWait(Task const& task) {
  bool inline_;
  {
    boost::lock_guard<boost::mutex> lock(_state->mutex);
    inline_ = _state->running &&
              _state->drainingThread == std::this_thread::get_id();
  }
  if (inline_) {
    if (task) task();
    return;
  }
  postAndWaitUntilRun([this](Task const& t) { addTask(t); }, task);
}

}  // namespace Base
