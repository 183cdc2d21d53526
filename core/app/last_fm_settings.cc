/*
 * Keeps one process-wide settings source behind a mutex and asks it afresh on each request.
 */
#include "core/app/last_fm_settings.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

namespace Tulk {

namespace {

boost::mutex& sourceMutex() {
  static boost::mutex* mutex = new boost::mutex;
  return *mutex;
}

LastFmSettingsSource& source() {
  static LastFmSettingsSource* source = new LastFmSettingsSource;
  return *source;
}

}  // namespace

void setLastFmSettingsSource(LastFmSettingsSource const& newSource) {
  boost::lock_guard<boost::mutex> lock(sourceMutex());
  source() = newSource;
}

LastFmSettings currentLastFmSettings() {
  LastFmSettingsSource current;
  {
    boost::lock_guard<boost::mutex> lock(sourceMutex());
    current = source();
  }
  // Called after the lock is released, so a source that itself installs another one does not
  // deadlock.
  return current ? current() : LastFmSettings();
}

}  // namespace Tulk
