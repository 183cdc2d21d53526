/*
 * Decides whether a host is reachable by resolving its name and asking the system for a route. A
 * poller thread repeats the probe and stores the result under a mutex, so callers of isReachable()
 * read the last finding without waiting for the network. The process-wide poller is created on
 * first use and never destroyed.
 */
#include "core/linux/reachability.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstring>

#include "core/playback/download_settings.h"

namespace Tulk {

bool probeHost(std::string const& host) {
  if (host.empty()) return true;
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  // One socket type keeps getaddrinfo from listing each address several times.
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), "443", &hints, &found) != 0 || !found) {
    return false;
  }
  bool reachable = false;
  // Goes on to the next address until one has a route.
  for (addrinfo* at = found; at && !reachable; at = at->ai_next) {
    int fd =
        socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) continue;
    // Connecting a datagram socket only picks a route: no packet leaves.
    reachable = connect(fd, at->ai_addr, at->ai_addrlen) == 0;
    close(fd);
  }
  freeaddrinfo(found);
  return reachable;
}

bool isNetworkReachable() {
  static ReachabilityPoller* poller = new ReachabilityPoller(
      [] { return probeHost(currentDownloadSettings().reachabilityHost); },
      std::chrono::seconds(1));
  return poller->isReachable();
}

ReachabilityPoller::ReachabilityPoller(Probe const& probe,
                                       std::chrono::milliseconds interval)
    : _probe(probe), _interval(interval), _reachable(true), _stopping(false) {
  // Started last, when the members run() uses are initialised.
  _thread = std::thread([this] { run(); });
}

ReachabilityPoller::~ReachabilityPoller() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopping = true;
  }
  _wake.notify_all();
  _thread.join();
}

bool ReachabilityPoller::isReachable() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _reachable;
}

void ReachabilityPoller::run() {
  std::unique_lock<std::mutex> lock(_mutex);
  while (!_stopping) {
    // A name lookup can take long; isReachable() must not wait for it.
    lock.unlock();
    bool reachable = _probe();
    lock.lock();
    _reachable = reachable;
    // Stopping cuts the wait short.
    _wake.wait_for(lock, _interval, [this] { return _stopping; });
  }
}

}  // namespace Tulk
