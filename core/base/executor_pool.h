// The process-wide pool of worker threads under the serial executors and the
// background executor. A task goes to the worker that became idle most
// recently, or to a new worker when none is idle. The pool never limits the
// number of workers and never retires one: threads are created only when
// more tasks run at once than ever before.
//
// Thread safety: any thread may add tasks.

#ifndef TULK_CORE_BASE_EXECUTOR_POOL_H_
#define TULK_CORE_BASE_EXECUTOR_POOL_H_

#include <cstddef>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/executor.h"

namespace Base {

class PoolableExecutor;

class ExecutorPool : public IExecutor {
 public:
  // Made on first use and kept until the process ends (workers may still be
  // running tasks while static objects are destroyed).
  static ExecutorPool& instance();

  ExecutorPool();
  ~ExecutorPool() override;

  void addTask(Task const& task) override;
  // Runs the task on the calling thread.
  void addTaskAndWait(Task const& task) override;

  // How many workers this pool has made so far.
  std::size_t workerCount() const;
  // How many workers are back on the idle list right now. For tests and
  // diagnostics only: the figure may change as soon as it is read.
  std::size_t idleWorkerCount() const;

 private:
  void returnWorker(boost::shared_ptr<PoolableExecutor> const& worker);

  mutable boost::mutex _mutex;
  std::vector<boost::shared_ptr<PoolableExecutor>> _idle;  // back: idle last
  std::size_t _workers;
};

}  // namespace Base

#endif  // TULK_CORE_BASE_EXECUTOR_POOL_H_
