// Executors on the main thread: the default executor and MainExecutor, which
// forwards to it. Both post onto the main queue (see main_queue.h).
//
// addTaskAndWait must not be called on the main thread.

#ifndef TULK_CORE_BASE_DEFAULT_EXECUTOR_H_
#define TULK_CORE_BASE_DEFAULT_EXECUTOR_H_

#include "core/base/executor.h"

namespace Base {

class DefaultExecutorImpl : public IExecutor {
 public:
  void addTask(Task const& task) override;
  void addTaskAndWait(Task const& task) override;
};

class MainExecutor : public IExecutor {
 public:
  // The process-wide instance, made on first use.
  static MainExecutor& instance();

  void addTask(Task const& task) override;
  void addTaskAndWait(Task const& task) override;
};

}  // namespace Base

#endif  // TULK_CORE_BASE_DEFAULT_EXECUTOR_H_
