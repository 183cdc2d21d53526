#include "core/playback/download_settings.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

namespace Tulk {

namespace {

boost::mutex& sourceMutex() {
  static boost::mutex* mutex = new boost::mutex;
  return *mutex;
}

DownloadSettingsSource& source() {
  static DownloadSettingsSource* source = new DownloadSettingsSource;
  return *source;
}

}  // namespace

void setDownloadSettingsSource(DownloadSettingsSource const& newSource) {
  boost::lock_guard<boost::mutex> lock(sourceMutex());
  source() = newSource;
}

DownloadSettings currentDownloadSettings() {
  DownloadSettingsSource current;
  {
    boost::lock_guard<boost::mutex> lock(sourceMutex());
    current = source();
  }
  // Called outside the lock: the source may read preferences that take
  // locks of their own.
  return current ? current() : DownloadSettings();
}

}  // namespace Tulk
