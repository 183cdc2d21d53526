// One dedicated worker thread with its own queue; the pool's building block.
//
// addTaskAndWait on the worker thread itself runs the task inline; from
// elsewhere it queues the task, waits, and rethrows any exception the task
// threw in the caller. Destruction lets the worker finish its queue and
// joins it.
//
// Thread safety: any thread may add tasks.

#ifndef TULK_CORE_BASE_POOLABLE_EXECUTOR_H_
#define TULK_CORE_BASE_POOLABLE_EXECUTOR_H_

#include <deque>
#include <memory>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/executor.h"
#include "core/base/thread.h"

namespace Base {

class PoolableExecutor : public IExecutor {
 public:
  PoolableExecutor();
  ~PoolableExecutor() override;

  PoolableExecutor(PoolableExecutor const&) = delete;
  PoolableExecutor& operator=(PoolableExecutor const&) = delete;

  void addTask(Task const& task) override;
  void addTaskAndWait(Task const& task) override;

 private:
  void run();

  std::deque<Task> _queue;
  boost::mutex _mutex;
  boost::condition_variable _condition;
  bool _stop;
  bool _hasWork;
  // Last, so the queue and flags exist before the thread starts.
  std::unique_ptr<Thread> _thread;
};

}  // namespace Base

#endif  // TULK_CORE_BASE_POOLABLE_EXECUTOR_H_
