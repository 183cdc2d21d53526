/*
 * Lets callers wait, by callback or by blocking, for bytes that a subclass delivers. Waiting
 * callbacks sit in one list guarded by the mutex; notifyReached moves the due ones out and runs
 * them after unlocking. The blocking waits are built on whenReached plus the calling thread's
 * interruption handle.
 */
#include "core/base/async_data.h"

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "core/base/interruptor.h"

namespace Tulk {

IAsyncData::~IAsyncData() {}

bool IAsyncData::reachedLocked(int offset) {
  return availableFrom(offset) > 0 || isFinished();
}

void IAsyncData::whenReached(int offset,
                             boost::function<void()> const& callback) {
  {
    boost::unique_lock<boost::mutex> lock(_mutex);
    if (!reachedLocked(offset)) {
      // Checked and added under one lock, so a notifyReached that follows new data cannot fall
      // between the two steps.
      _waiting.push_back(std::make_pair(offset, callback));
      lock.unlock();
      notifyReached();
      return;
    }
  }
  if (callback) callback();
}

void IAsyncData::notifyReached() {
  std::vector<boost::function<void()>> ready;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    auto keep = _waiting.begin();
    // Compacts in place: with bytes 0 to 29 present and waiters at 10, 50 and 20, those at 10 and
    // 20 move to ready and 50 slides to the front.
    for (auto it = _waiting.begin(); it != _waiting.end(); ++it) {
      if (reachedLocked(it->first)) {
        ready.push_back(boost::function<void()>());
        ready.back().swap(it->second);
      } else {
        if (keep != it) *keep = std::move(*it);
        ++keep;
      }
    }
    _waiting.erase(keep, _waiting.end());
  }
  for (auto const& callback : ready) {
    if (callback) callback();
  }
}

void IAsyncData::waitSync(int offset) {
  typedef Base::Interruptor::Handle Handle;
  boost::shared_ptr<Handle> handle = Base::Interruptor::current();
  // Shared with the callback, which may run long after an interrupted wait has returned.
  boost::shared_ptr<bool> done = boost::make_shared<bool>(false);
  whenReached(offset, [handle, done] {
    boost::lock_guard<boost::mutex> lock(handle->mutex());
    *done = true;
    handle->condition().notify_all();
  });
  // Locked only after whenReached, because the callback may run on this thread and takes the same
  // mutex.
  boost::unique_lock<boost::mutex> lock(handle->mutex());
  while (!*done && !handle->interruptedLocked()) {
    handle->condition().wait_for(lock, boost::chrono::seconds(60));
  }
}

void IAsyncData::waitFinished() {
  if (isFinished()) return;
  // An interrupted handle would make every waitSync return at once; stop
  // then instead of spinning and piling up callbacks.
  boost::shared_ptr<Base::Interruptor::Handle> handle =
      Base::Interruptor::current();
  int offset = 0;
  while (!isFinished() && !handle->isInterrupted()) {
    waitSync(offset);
    offset = availableFrom(0) + 1;
  }
}

}  // namespace Tulk
