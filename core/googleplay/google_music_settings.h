// Where the music service is reached and how this client signs its stream
// requests. The real service's values are the defaults; tests and a local
// demo install a source that points at a stand-in server.
//
// Thread safety: any thread; the source is called on the asking thread.

#ifndef TULK_CORE_GOOGLEPLAY_GOOGLE_MUSIC_SETTINGS_H_
#define TULK_CORE_GOOGLEPLAY_GOOGLE_MUSIC_SETTINGS_H_

#include <boost/function.hpp>
#include <string>

namespace Tulk {

struct GoogleMusicSettings {
  // Scheme, host and optional port of the method and stream requests.
  std::string serviceHost = "https://play.google.com";
  // The "Host" header's value and the sign-in start page's host.
  std::string musicHost = "play.google.com";
  // The page the web sign-in starts from: the music host over https.
  std::string signInPage = "https://play.google.com";
  // Cookies whose "Domain" ends with this go into the "Cookie" header.
  std::string cookieDomain = ".google.com";
  // The HMAC key of stream requests: 36 characters in UUID form. Never sent.
  std::string clientKey = "27f7313e-f75d-445a-ac99-56386a5fe879";
};

// The host name of serviceHost, without scheme, port or path: the host
// whose reachability decides whether the next song may be asked for.
std::string serviceHostName(GoogleMusicSettings const& settings);
// The sign-in start page on the music host, reached with the scheme of
// serviceHost: moving the music host moves the sign-in with it.
std::string signInPageOnMusicHost(GoogleMusicSettings const& settings);

typedef boost::function<GoogleMusicSettings()> GoogleMusicSettingsSource;

// Replaces the source; an empty one restores the defaults.
void setGoogleMusicSettingsSource(GoogleMusicSettingsSource const& source);

// The settings as the current source gives them now.
GoogleMusicSettings currentGoogleMusicSettings();

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_MUSIC_SETTINGS_H_
