#include "core/googleplay/google_music_settings.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

namespace Tulk {

namespace {

boost::mutex& sourceMutex() {
  static boost::mutex* mutex = new boost::mutex;
  return *mutex;
}

GoogleMusicSettingsSource& source() {
  static GoogleMusicSettingsSource* source = new GoogleMusicSettingsSource;
  return *source;
}

}  // namespace

void setGoogleMusicSettingsSource(GoogleMusicSettingsSource const& newSource) {
  boost::lock_guard<boost::mutex> lock(sourceMutex());
  source() = newSource;
}

GoogleMusicSettings currentGoogleMusicSettings() {
  GoogleMusicSettingsSource current;
  {
    boost::lock_guard<boost::mutex> lock(sourceMutex());
    current = source();
  }
  // Called outside the lock: the source may take locks of its own.
  return current ? current() : GoogleMusicSettings();
}

}  // namespace Tulk
