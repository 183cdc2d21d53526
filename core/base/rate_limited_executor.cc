#include "core/base/rate_limited_executor.h"

#include <chrono>
#include <thread>

namespace Tulk {

namespace {

long long steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void sleepMillis(int millis) {
  std::this_thread::sleep_for(std::chrono::milliseconds(millis));
}

// Runs the task and answers how long it took, in whole milliseconds.
int timedRun(Base::Task const& task) {
  long long const start = steadyNanos();
  if (task) task();
  return static_cast<int>((steadyNanos() - start) / 1000000);
}

}  // namespace

RateLimitedExecutor::RateLimitedExecutor(float seconds)
    : _interval(static_cast<int>(seconds * 1000)) {}

void RateLimitedExecutor::addTask(Base::Task const& task) {
  int const interval = _interval;
  Base::SerialExecutor::addTask([task, interval] {
    int const took = timedRun(task);
    if (took < interval) sleepMillis(interval - took);
  });
}

void RateLimitedExecutor::addTaskAndWait(Base::Task const& task) {
  int const interval = _interval;
  Base::SerialExecutor::addTaskAndWait([this, &task, interval] {
    int const took = timedRun(task);
    if (took < interval) {
      int const pause = interval - took;
      Base::SerialExecutor::addTask([pause] { sleepMillis(pause); });
    }
  });
}

}  // namespace Tulk
