// Releases large collections on a background thread a while after their
// last user let go of them, so that dropping thousands of song references
// costs the user-interface thread nothing.
//
// One background task at a time drains the queue, sleeping until the oldest
// item is due; a burst of releases costs one thread, not one per release.
//
// Thread safety: release may be called from any thread.
#ifndef TULK_CORE_MODEL_DELAYED_RELEASE_H_
#define TULK_CORE_MODEL_DELAYED_RELEASE_H_

#include <chrono>
#include <deque>
#include <utility>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

namespace Tulk {

class DelayedRelease {
 public:
  // The process-wide instance, made on first use.
  static DelayedRelease& instance();

  // Keeps the held object alive for at least delay, then drops this
  // reference on a background thread.
  void release(boost::shared_ptr<void> const& held, std::chrono::milliseconds delay);

 private:
  typedef std::chrono::steady_clock Clock;

  void drain();

  boost::mutex _mutex;
  std::deque<std::pair<Clock::time_point, boost::shared_ptr<void>>> _queue;
  bool _draining = false;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_DELAYED_RELEASE_H_
