/*
 * Keeps one process-wide function that supplies the service settings, and derives a bare host name
 * and a sign-in page from such settings. The function is replaced and copied under a mutex but run
 * outside it, so a replacement does not stop a call already under way.
 */
#include "core/googleplay/google_music_settings.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

namespace Tulk {

namespace {

boost::mutex& sourceMutex() {
  // Never deleted, so it stays usable while other static objects are destroyed at exit.
  static boost::mutex* mutex = new boost::mutex;
  return *mutex;
}

GoogleMusicSettingsSource& source() {
  static GoogleMusicSettingsSource* source = new GoogleMusicSettingsSource;
  return *source;
}

}  // namespace

std::string serviceHostName(GoogleMusicSettings const& settings) {
  std::string host = settings.serviceHost;
  std::string::size_type const scheme = host.find("://");
  if (scheme != std::string::npos) host.erase(0, scheme + 3);
  // The path is cut before the search for '@', so an '@' in the path is not taken for the end of
  // user data.
  host = host.substr(0, host.find_first_of("/?#"));
  std::string::size_type const at = host.rfind('@');
  if (at != std::string::npos) host.erase(0, at + 1);
  // Brackets are handled before the port is cut at the first colon: "[a:b]:80" gives "a:b".
  if (!host.empty() && host[0] == '[') return host.substr(1, host.find(']') - 1);
  return host.substr(0, host.find(':'));
}

std::string signInPageOnMusicHost(GoogleMusicSettings const& settings) {
  std::string::size_type const scheme = settings.serviceHost.find("://");
  std::string const prefix =
      scheme == std::string::npos ? std::string("https") : settings.serviceHost.substr(0, scheme);
  return prefix + "://" + settings.musicHost;
}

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
