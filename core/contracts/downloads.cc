/*
 * Forwards transfer requests and reachability checks to one installed platform object. The shared
 * pointer to it is read and replaced under a mutex, and each call works on its own copy.
 */
#include "core/contracts/downloads.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

namespace Tulk {

namespace {

// Leaked on purpose: transfers may still be made while statics are destroyed.
boost::mutex& platformMutex() {
  static boost::mutex* mutex = new boost::mutex;
  return *mutex;
}

// Callers must hold platformMutex while they use the returned reference.
boost::shared_ptr<IDownloadPlatform>& installed() {
  static boost::shared_ptr<IDownloadPlatform>* platform =
      new boost::shared_ptr<IDownloadPlatform>;
  return *platform;
}

// Returns a copy, so the platform stays alive for the caller even if it is replaced meanwhile, and
// its methods run without the mutex held.
boost::shared_ptr<IDownloadPlatform> current() {
  boost::lock_guard<boost::mutex> lock(platformMutex());
  return installed();
}

}  // namespace

void setDownloadPlatform(boost::shared_ptr<IDownloadPlatform> const& platform) {
  boost::lock_guard<boost::mutex> lock(platformMutex());
  installed() = platform;
}

boost::shared_ptr<IDownloader> createGetDownloader(std::string const& url,
                                                   std::int64_t maxBytes) {
  return createDownloader(url, std::map<std::string, std::string>(), "GET", std::string(),
                          maxBytes);
}

boost::shared_ptr<IDownloader> createDownloader(
    std::string const& url, std::map<std::string, std::string> const& headers,
    std::string const& method, std::string const& body, std::int64_t maxBytes) {
  boost::shared_ptr<IDownloadPlatform> const platform = current();
  if (!platform) return boost::shared_ptr<IDownloader>();
  return platform->createDownloader(url, headers, method, body, maxBytes);
}

bool isReachable() {
  boost::shared_ptr<IDownloadPlatform> const platform = current();
  // Without a platform the answer is true, so a caller is not told the service is unreachable
  // before anything has checked.
  return platform ? platform->isReachable() : true;
}

}  // namespace Tulk
