/*
 * Creates the program's one App and fits the Linux core with this shell's parts: a factory for
 * sign-in windows and a source for the service settings. The first call of instance() builds the
 * preferences, the keychain and the App, and registers it with IApp.
 */
#include "app/shell/app.h"

#include <mutex>

#include "app/shell/web_login_window.h"
#include <json/value.h>

#include "core/googleplay/google_music_settings.h"
#include "core/linux/secret_service_keychain.h"
#include "core/linux/settings_file_preferences.h"

namespace Tulk {

boost::shared_ptr<App> const& App::instance() {
  static boost::shared_ptr<App> app;
  static std::once_flag once;
  // Threads that meet here during the first call wait until the App is built and registered, so
  // none gets a null pointer.
  std::call_once(once, [] {
    boost::shared_ptr<SettingsFilePreferences> const preferences(new SettingsFilePreferences());
    app.reset(new App(preferences, boost::shared_ptr<IKeychain>(new SecretServiceKeychain())));
    IApp::setInstance(app);
  });
  return app;
}

App::App(boost::shared_ptr<SettingsFilePreferences> const& preferences,
         boost::shared_ptr<IKeychain> const& keychain,
         PlaybackController::WorkerFactory const& workerFactory)
    : LinuxApp(preferences, keychain, workerFactory), _settingsFile(preferences) {
  setWebWindowFactory([](boost::shared_ptr<IWebWindowDelegate> const& delegate) {
    return WebLoginWindow::create(delegate);
  });
  // The service settings as the Linux object reads them, with the sign-in
  // page on the music host when that was moved (a stand-in, the demo): the
  // sign-in must reach the same server as the requests.
  boost::weak_ptr<SettingsFilePreferences> const weak = preferences;
  setGoogleMusicSettingsSource([weak] {
    GoogleMusicSettings settings;
    // The weak pointer keeps this function from prolonging the preferences' life; once they are
    // gone it returns the default settings.
    boost::shared_ptr<SettingsFilePreferences> const preferences = weak.lock();
    if (!preferences) return settings;
    // Only a non-empty string replaces a default; a stored value of another type, or an empty one,
    // leaves it as it was.
    auto read = [&preferences](char const* key, std::string& value) {
      Json::Value const stored = preferences->valueForKey(key);
      if (stored.isString() && !stored.asString().empty()) value = stored.asString();
    };
    read("GoogleMusicServiceHost", settings.serviceHost);
    read("GoogleMusicHost", settings.musicHost);
    read("GoogleMusicCookieDomain", settings.cookieDomain);
    read("GoogleMusicClientKey", settings.clientKey);
    if (settings.musicHost != GoogleMusicSettings().musicHost) {
      // The sign-in page takes over the service host's scheme: text before "://" such as "http" is
      // reused, and a host without one gets "https".
      std::string::size_type const colon = settings.serviceHost.find("://");
      std::string const scheme =
          colon == std::string::npos ? "https" : settings.serviceHost.substr(0, colon);
      settings.signInPage = scheme + "://" + settings.musicHost + "/";
    }
    return settings;
  });
}

}  // namespace Tulk
