// A serial executor whose consecutive tasks start at least an interval
// apart: after each task it pauses for the interval less the task's own run
// time (steady clock). addTaskAndWait releases its caller as soon as the
// task has run; the pause follows as a separate queued step.
//
// Thread safety: as SerialExecutor.

#ifndef TULK_CORE_BASE_RATE_LIMITED_EXECUTOR_H_
#define TULK_CORE_BASE_RATE_LIMITED_EXECUTOR_H_

#include "core/base/serial_executor.h"

namespace Tulk {

class RateLimitedExecutor : public Base::SerialExecutor {
 public:
  // seconds is kept as whole milliseconds, truncated (0.3 gives 300).
  explicit RateLimitedExecutor(float seconds);

  void addTask(Base::Task const& task) override;
  void addTaskAndWait(Base::Task const& task) override;

  int intervalMillis() const { return _interval; }

 private:
  int _interval;
};

}  // namespace Tulk

#endif  // TULK_CORE_BASE_RATE_LIMITED_EXECUTOR_H_
