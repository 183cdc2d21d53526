// One-off work in the background. Tasks may run at the same time as each
// other and in any order. A task that blocks or sleeps never holds up the
// others: a new thread is taken whenever no idle one is free, so tasks that
// wait on the network or on other executors cannot starve the queue.
//
// Thread safety: any thread may add tasks.

#ifndef TULK_CORE_BASE_BACKGROUND_EXECUTOR_H_
#define TULK_CORE_BASE_BACKGROUND_EXECUTOR_H_

#include "core/base/executor.h"

namespace Base {

class BackgroundExecutor : public IExecutor {
 public:
  // The process-wide instance, made on first use.
  static BackgroundExecutor& instance();

  void addTask(Task const& task) override;
  void addTaskAndWait(Task const& task) override;
};

}  // namespace Base

#endif  // TULK_CORE_BASE_BACKGROUND_EXECUTOR_H_
