// Runs its tasks one at a time, in the order added, on threads borrowed from
// ExecutorPool only while its queue is not empty. Successive tasks may run on
// different threads but never overlap.
//
// addTaskAndWait called from one of this executor's own tasks runs the task
// inline, before tasks queued earlier. Called from elsewhere it blocks until
// a pool thread has run it, so two serial executors must not wait on each
// other. Tasks queued before destruction still run: a drain in progress
// keeps the queue alive.
//
// Thread safety: any thread may add tasks.

#ifndef TULK_CORE_BASE_SERIAL_EXECUTOR_H_
#define TULK_CORE_BASE_SERIAL_EXECUTOR_H_

#include <cstddef>
#include <deque>
#include <thread>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/executor.h"

namespace Base {

class SerialExecutor : public IExecutor {
 public:
  SerialExecutor();
  ~SerialExecutor() override;

  SerialExecutor(SerialExecutor const&) = delete;
  SerialExecutor& operator=(SerialExecutor const&) = delete;

  void addTask(Task const& task) override;
  void addTaskAndWait(Task const& task) override;

  // Tasks added and not yet started. For tests and diagnostics only: the
  // figure may change as soon as it is read.
  std::size_t queuedTaskCount() const;

 private:
  struct State {
    State() : running(false) {}
    boost::mutex mutex;
    bool running;                   // a drain has been handed to the pool
    std::thread::id drainingThread;  // the thread running the drain, if any
    std::deque<Task> queue;
  };

  static void drainQueue(boost::shared_ptr<State> const& state);

  boost::shared_ptr<State> _state;
};

}  // namespace Base

#endif  // TULK_CORE_BASE_SERIAL_EXECUTOR_H_
