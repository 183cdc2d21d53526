/*
 * Follows a task that ends before the interval is up with a pause for the remainder, and adds none
 * after a longer one. Both entry points measure through timedRun() and differ in where the pause
 * goes: addTask() makes it part of the same queued task, addTaskAndWait() queues it separately.
 */
#include "core/base/rate_limited_executor.h"

#include <chrono>
#include <thread>

namespace Tulk {

namespace {

std::chrono::steady_clock::time_point steadyNow() { return std::chrono::steady_clock::now(); }

void sleepFor(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

// Runs the task and answers how long it took, in whole milliseconds.
int timedRun(Base::Task const& task, RateLimitedExecutor::Pacing const& pacing) {
  std::chrono::steady_clock::time_point const start = pacing.now();
  if (task) task();
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(pacing.now() - start).count());
}

}  // namespace

RateLimitedExecutor::RateLimitedExecutor(float seconds, Pacing const& pacing)
    : _interval(static_cast<int>(seconds * 1000)), _pacing(pacing) {
  if (!_pacing.now) _pacing.now = steadyNow;
  if (!_pacing.pause) _pacing.pause = sleepFor;
}

void RateLimitedExecutor::addTask(Base::Task const& task) {
  // Local copies let the queued lambda carry its settings by value instead of reaching through
  // this when it runs.
  int const interval = _interval;
  Pacing const pacing = _pacing;
  Base::SerialExecutor::addTask([task, interval, pacing] {
    int const took = timedRun(task, pacing);
    if (took < interval) pacing.pause(std::chrono::milliseconds(interval - took));
  });
}

void RateLimitedExecutor::addTaskAndWait(Base::Task const& task) {
  int const interval = _interval;
  Pacing const pacing = _pacing;
  // Capturing task by reference relies on the base call not returning until the lambda has run.
  Base::SerialExecutor::addTaskAndWait([this, &task, interval, pacing] {
    int const took = timedRun(task, pacing);
    if (took < interval) {
      int const pause = interval - took;
      // With an interval of 1000 and a task of 300, the caller need not sit through the remaining
      // 700. The qualified call matters: this class's own addTask() would time the pause as a task
      // and add another 300.
      Base::SerialExecutor::addTask(
          [pause, pacing] { pacing.pause(std::chrono::milliseconds(pause)); });
    }
  });
}

}  // namespace Tulk
