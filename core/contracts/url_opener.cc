/*
 * Keeps two replaceable functions behind one mutex; openUrl picks on each call: the installed one
 * first, then the platform's, then the failure callback.
 */
#include "core/contracts/url_opener.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

namespace Tulk {

namespace {

// Allocated on first use and never deleted, so calls made while static objects are being destroyed
// still find it.
boost::mutex& openerMutex() {
  static boost::mutex* mutex = new boost::mutex;
  return *mutex;
}

UrlOpener& installed() {
  static UrlOpener* opener = new UrlOpener;
  return *opener;
}

PlatformUrlOpener& platform() {
  static PlatformUrlOpener* opener = new PlatformUrlOpener;
  return *opener;
}

}  // namespace

void setPlatformUrlOpener(PlatformUrlOpener const& opener) {
  boost::lock_guard<boost::mutex> lock(openerMutex());
  platform() = opener;
}

void setUrlOpener(UrlOpener const& opener) {
  boost::lock_guard<boost::mutex> lock(openerMutex());
  installed() = opener;
}

void openUrl(std::string const& url, UrlOpenFailed const& failed) {
  UrlOpener installedOpener;
  PlatformUrlOpener platformOpener;
  {
    // Copies are taken so that the opener runs unlocked: one that calls setUrlOpener itself would
    // otherwise deadlock on this non-recursive mutex.
    boost::lock_guard<boost::mutex> lock(openerMutex());
    installedOpener = installed();
    platformOpener = platform();
  }
  if (installedOpener) {
    installedOpener(url);
  } else if (platformOpener) {
    platformOpener(url, failed);
  } else if (failed) {
    failed();
  }
}

}  // namespace Tulk
