// Whether the service's host can be reached, polled once a second on a
// background thread of its own.
//
// A probe resolves the host named by the download settings and asks the
// system for a route to its first address (a UDP socket "connect", which
// sends nothing). No host configured: nothing is probed and the host counts
// as reachable.
//
// Thread safety: any thread.

#ifndef TULK_CORE_LINUX_REACHABILITY_H_
#define TULK_CORE_LINUX_REACHABILITY_H_

#include <boost/function.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace Tulk {

// The latest probe's finding; true before the first probe has answered. The
// first call starts the process-wide poller.
bool isNetworkReachable();

// One probe of a host name, done on the calling thread.
bool probeHost(std::string const& host);

class ReachabilityPoller {
 public:
  typedef boost::function<bool()> Probe;

  // Starts polling at once: probe, then wait interval, and so on.
  ReachabilityPoller(Probe const& probe, std::chrono::milliseconds interval);
  // Stops the thread; waits for a probe under way.
  ~ReachabilityPoller();

  ReachabilityPoller(ReachabilityPoller const&) = delete;
  ReachabilityPoller& operator=(ReachabilityPoller const&) = delete;

  bool isReachable();

 private:
  void run();

  Probe const _probe;
  std::chrono::milliseconds const _interval;
  std::mutex _mutex;
  std::condition_variable _wake;
  bool _reachable;
  bool _stopping;
  std::thread _thread;
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_REACHABILITY_H_
