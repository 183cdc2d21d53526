// Where the Last.fm client sends its calls and what it signs them with.
//
// The application installs a source (its configuration); tests point it at
// the stand-in server. Without a source the real service's hosts hold with
// the API key and shared secret the program was built with
// (last_fm_build_keys.h): the key and secret are configuration of the
// build, never part of the code. Without both, Last.fm is not set up: the
// program makes no Last.fm call then.
//
// Thread safety: any thread; the source is called on the asking thread.

#ifndef TULK_CORE_APP_LAST_FM_SETTINGS_H_
#define TULK_CORE_APP_LAST_FM_SETTINGS_H_

#include <boost/function.hpp>
#include <string>

#include "core/app/last_fm_build_keys.h"

namespace Tulk {

struct LastFmSettings {
  // The web service: scheme "://" apiHost "/2.0/".
  std::string scheme = "https";
  std::string apiHost = "ws.audioscrobbler.com";
  // The authorisation page: scheme "://" authHost "/api/auth/".
  std::string authHost = "www.last.fm";
  // 32 lower-case hexadecimal digits each, issued by Last.fm. The secret
  // only ever enters signatures; it is never sent.
  std::string apiKey = lastFmApiKey();
  std::string sharedSecret = lastFmSharedSecret();

  bool isSetUp() const { return !apiKey.empty() && !sharedSecret.empty(); }

  std::string apiEndpoint() const { return scheme + "://" + apiHost + "/2.0/"; }
  std::string authPage() const {
    return scheme + "://" + authHost + "/api/auth/";
  }
};

typedef boost::function<LastFmSettings()> LastFmSettingsSource;

// Replaces the source; an empty one restores the defaults.
void setLastFmSettingsSource(LastFmSettingsSource const& source);

// The settings as the current source gives them now.
LastFmSettings currentLastFmSettings();

}  // namespace Tulk

#endif  // TULK_CORE_APP_LAST_FM_SETTINGS_H_
