#include "core/contracts/url_opener.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

namespace Tulk {

namespace {

boost::mutex& openerMutex() {
  static boost::mutex* mutex = new boost::mutex;
  return *mutex;
}

UrlOpener& installed() {
  static UrlOpener* opener = new UrlOpener;
  return *opener;
}

UrlOpener& platform() {
  static UrlOpener* opener = new UrlOpener;
  return *opener;
}

}  // namespace

void setPlatformUrlOpener(UrlOpener const& opener) {
  boost::lock_guard<boost::mutex> lock(openerMutex());
  platform() = opener;
}

void setUrlOpener(UrlOpener const& opener) {
  boost::lock_guard<boost::mutex> lock(openerMutex());
  installed() = opener;
}

void openUrl(std::string const& url) {
  UrlOpener current;
  {
    boost::lock_guard<boost::mutex> lock(openerMutex());
    current = installed() ? installed() : platform();
  }
  if (current) current(url);
}

}  // namespace Tulk
