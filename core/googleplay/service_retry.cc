/*
 * Runs a failed request again after a growing wait on a background task. The object and its task
 * share one state, whose mutex guards the flags and the last wait, and the condition variable lets
 * cancel cut a wait short.
 */
#include "core/googleplay/service_retry.h"

#include <algorithm>

#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/background_executor.h"

namespace Tulk {

namespace {

// Allocated once and not deleted, so threads still running at process exit can use it; the same
// holds for the waits below.
boost::mutex& waitsMutex() {
  static boost::mutex* mutex = new boost::mutex;
  return *mutex;
}

ServiceRetryWaits& configuredWaits() {
  static ServiceRetryWaits* waits = new ServiceRetryWaits;
  return *waits;
}

}  // namespace

// Shared with the task, so it outlives a ServiceRetry destroyed during a wait.
struct ServiceRetry::State {
  boost::mutex mutex;
  boost::condition_variable wake;
  bool scheduled = false;
  bool cancelled = false;
  // 0 before the first failure: the first wait.
  std::chrono::milliseconds lastWait{0};
};

ServiceRetry::ServiceRetry() : _state(boost::make_shared<State>()) {}

ServiceRetry::~ServiceRetry() { cancel(); }

void ServiceRetry::setWaits(ServiceRetryWaits const& waits) {
  boost::lock_guard<boost::mutex> lock(waitsMutex());
  configuredWaits() = waits;
}

ServiceRetryWaits ServiceRetry::waits() {
  boost::lock_guard<boost::mutex> lock(waitsMutex());
  return configuredWaits();
}

void ServiceRetry::schedule(boost::function<void()> const& attempt) {
  ServiceRetryWaits const limits = waits();
  std::chrono::milliseconds wait;
  {
    boost::lock_guard<boost::mutex> lock(_state->mutex);
    if (_state->scheduled || _state->cancelled) return;
    _state->scheduled = true;
    // With the default waits, failures in a row wait 5, 10, 20, 40 and then 60 seconds, as 80 is
    // cut to the longest.
    wait = _state->lastWait.count() == 0 ? limits.first
                                         : std::min(_state->lastWait * 2, limits.longest);
    _state->lastWait = wait;
  }
  boost::shared_ptr<State> const state = _state;
  Base::BackgroundExecutor::instance().addTask([state, wait, attempt] {
    {
      boost::unique_lock<boost::mutex> lock(state->mutex);
      boost::chrono::milliseconds const duration(wait.count());
      // The predicate ignores spurious wakeups and also catches a cancel made before the wait
      // began.
      state->wake.wait_for(lock, duration, [&] { return state->cancelled; });
      // Cleared before the attempt runs, and the lock is released too, so the attempt can itself
      // call schedule.
      state->scheduled = false;
      if (state->cancelled) return;
    }
    attempt();
  });
}

void ServiceRetry::succeeded() {
  boost::lock_guard<boost::mutex> lock(_state->mutex);
  _state->lastWait = std::chrono::milliseconds(0);
}

bool ServiceRetry::isScheduled() const {
  boost::lock_guard<boost::mutex> lock(_state->mutex);
  return _state->scheduled;
}

void ServiceRetry::cancel() {
  boost::lock_guard<boost::mutex> lock(_state->mutex);
  // The flag is not reset, so later schedules do nothing.
  _state->cancelled = true;
  _state->wake.notify_all();
}

}  // namespace Tulk
