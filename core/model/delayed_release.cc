#include "core/model/delayed_release.h"

#include <iterator>
#include <thread>

#include <boost/thread/lock_guard.hpp>

#include "core/base/background_executor.h"

namespace Tulk {

DelayedRelease& DelayedRelease::instance() {
  static DelayedRelease* const release = new DelayedRelease();  // lives as long as the process
  return *release;
}

void DelayedRelease::release(boost::shared_ptr<void> const& held,
                             std::chrono::milliseconds delay) {
  if (!held) return;
  bool startDrain = false;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    Clock::time_point due = Clock::now() + delay;
    // Kept in due order: delays are normally all the same, so this is an
    // append.
    auto place = _queue.end();
    while (place != _queue.begin() && std::prev(place)->first > due) --place;
    _queue.insert(place, std::make_pair(due, held));
    if (!_draining) {
      _draining = true;
      startDrain = true;
    }
  }
  if (startDrain) Base::BackgroundExecutor::instance().addTask([this] { drain(); });
}

void DelayedRelease::drain() {
  for (;;) {
    boost::shared_ptr<void> due;
    Clock::time_point wakeAt;
    {
      boost::lock_guard<boost::mutex> lock(_mutex);
      if (_queue.empty()) {
        _draining = false;
        return;
      }
      wakeAt = _queue.front().first;
      if (wakeAt <= Clock::now()) {
        due.swap(_queue.front().second);
        _queue.pop_front();
      }
    }
    // The last reference, if it is one, goes here, outside the lock.
    if (!due) std::this_thread::sleep_until(wakeAt);
  }
}

}  // namespace Tulk
