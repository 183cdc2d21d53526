// Executors run tasks somewhere other than the caller's thread.
//
// Every executor implements this interface. Tasks must not throw: nothing
// above a task catches an exception (the pooled executor's addTaskAndWait is
// the one path that carries one back to a waiting caller).
//
// Thread safety: addTask and addTaskAndWait may be called from any thread.

#ifndef TULK_CORE_BASE_EXECUTOR_H_
#define TULK_CORE_BASE_EXECUTOR_H_

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Base {

typedef boost::function<void()> Task;

class IExecutor {
 public:
  virtual ~IExecutor() {}

  // Queues the task and returns at once.
  virtual void addTask(Task const& task) = 0;

  // Returns only after the task has run.
  virtual void addTaskAndWait(Task const& task) = 0;
};

// The process-wide executor on the main thread through which every signal
// connection that names no other delivers. Made on first use, never destroyed.
boost::shared_ptr<IExecutor> const& defaultExecutor();

}  // namespace Base

#endif  // TULK_CORE_BASE_EXECUTOR_H_
