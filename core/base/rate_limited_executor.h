// A serial executor whose consecutive tasks start at least an interval
// apart: after each task it pauses for the interval less the task's own run
// time (steady clock). addTaskAndWait releases its caller as soon as the
// task has run; the pause follows as a separate queued step. The clock and
// the pause can be replaced (tests pace it by a clock of their own).
//
// Thread safety: as SerialExecutor.

#ifndef TULK_CORE_BASE_RATE_LIMITED_EXECUTOR_H_
#define TULK_CORE_BASE_RATE_LIMITED_EXECUTOR_H_

#include <chrono>
#include <functional>

#include "core/base/serial_executor.h"

namespace Tulk {

class RateLimitedExecutor : public Base::SerialExecutor {
 public:
  // What the executor measures and waits with: by default the steady
  // clock and a sleep of the executor's thread.
  struct Pacing {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> pause;
  };

  // seconds is kept as whole milliseconds, truncated (0.3 gives 300).
  explicit RateLimitedExecutor(float seconds, Pacing const& pacing = Pacing());

  void addTask(Base::Task const& task) override;
  void addTaskAndWait(Base::Task const& task) override;

  int intervalMillis() const { return _interval; }

 private:
  int _interval;
  Pacing _pacing;
};

}  // namespace Tulk

#endif  // TULK_CORE_BASE_RATE_LIMITED_EXECUTOR_H_
