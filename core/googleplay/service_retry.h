// Tries again, later, what the music service did not answer: one attempt
// at a time, the first after a short wait, each further one after twice the
// wait before (up to the longest), back to the short wait once an attempt
// has got through. The waits are process-wide settings, so tests make them
// short.
//
// Thread safety: every operation may be called from any thread. The
// attempt runs on a background thread and must not block for long (it
// posts its work); cancel ends a wait under way, and no attempt starts
// after it.
#ifndef TULK_CORE_GOOGLEPLAY_SERVICE_RETRY_H_
#define TULK_CORE_GOOGLEPLAY_SERVICE_RETRY_H_

#include <chrono>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Tulk {

struct ServiceRetryWaits {
  std::chrono::milliseconds first{5000};
  std::chrono::milliseconds longest{60000};
};

class ServiceRetry {
 public:
  ServiceRetry();
  ~ServiceRetry();
  ServiceRetry(ServiceRetry const&) = delete;
  ServiceRetry& operator=(ServiceRetry const&) = delete;

  static void setWaits(ServiceRetryWaits const& waits);
  static ServiceRetryWaits waits();

  // Runs attempt once the wait is over, unless one is already waiting.
  void schedule(boost::function<void()> const& attempt);
  // The service answered: the next wait is the short one again.
  void succeeded();
  // Whether an attempt is waiting.
  bool isScheduled() const;
  void cancel();

 private:
  struct State;
  boost::shared_ptr<State> _state;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_SERVICE_RETRY_H_
