/*
 * The wrapped task sets done and notifies under the mutex, so the caller, whose stack holds these
 * variables, cannot see done and return before notify_all has finished.
 */
#include "core/base/task_waiter.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

namespace Base {

void postAndWaitUntilRun(boost::function<void(Task const&)> const& post,
                         Task const& task) {
  boost::mutex mutex;
  boost::condition_variable cond;
  bool done = false;
  post([&] {
    if (task) task();
    boost::lock_guard<boost::mutex> lock(mutex);
    done = true;
    cond.notify_all();
  });
  boost::unique_lock<boost::mutex> lock(mutex);
  while (!done) cond.wait(lock);
}

}  // namespace Base
