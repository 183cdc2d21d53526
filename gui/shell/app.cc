#include "gui/shell/app.h"

#include <map>
#include <memory>
#include <mutex>

#include <boost/weak_ptr.hpp>
#include <json/value.h>

#include "core/contracts/settings_keys.h"
#include "gui/weblogin/web_login_window.h"
#include "core/app/last_fm_settings.h"
#include "core/googleplay/google_music_settings.h"
#include "core/linux/secret_service_keychain.h"
#include "core/linux/settings_file_preferences.h"

namespace Tulk {

namespace {

std::string stringSetting(SettingsFilePreferences& preferences, char const* key) {
  return preferences.stringForKey(key).value_or(std::string());
}

// The shared secret of an API key, read from the keychain once per key.
class LastFmSecrets {
 public:
  explicit LastFmSecrets(boost::weak_ptr<IKeychain> const& keychain) : _keychain(keychain) {}

  std::string secretFor(std::string const& apiKey) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto const found = _secrets.find(apiKey);
    if (found != _secrets.end()) return found->second;
    std::string secret;
    if (boost::shared_ptr<IKeychain> const keychain = _keychain.lock()) {
      if (keychain->userName(App::kLastFmApiKeychainService) == apiKey)
        secret = keychain->password(App::kLastFmApiKeychainService);
    }
    _secrets[apiKey] = secret;
    return secret;
  }

 private:
  boost::weak_ptr<IKeychain> const _keychain;
  std::mutex _mutex;
  std::map<std::string, std::string> _secrets;
};

// A plain function rather than a lambda: GCC's optimiser takes the copy of
// an empty lambda inside boost::function for a read of uninitialised bytes.
boost::shared_ptr<IWebWindow> createWebLoginWindow(
    boost::shared_ptr<IWebWindowDelegate> const& delegate) {
  return WebLoginWindow::create(delegate);
}

}  // namespace

char const App::kLastFmApiKeychainService[] = "com.corvel.tulk.lastfm-api";

boost::shared_ptr<App> const& App::instance() {
  static boost::shared_ptr<App> app;
  static std::once_flag once;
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
  setWebWindowFactory(&createWebLoginWindow);
  // The service settings as the Linux object reads them, with the sign-in
  // page on the music host when that was moved (a stand-in, the demo): the
  // sign-in must reach the same server as the requests.
  boost::weak_ptr<SettingsFilePreferences> const weak = preferences;
  setGoogleMusicSettingsSource([weak] {
    GoogleMusicSettings settings;
    boost::shared_ptr<SettingsFilePreferences> const preferences = weak.lock();
    if (!preferences) return settings;
    auto read = [&preferences](char const* key, std::string& value) {
      std::string const stored = stringSetting(*preferences, key);
      if (!stored.empty()) value = stored;
    };
    read(kGoogleMusicServiceHostKey, settings.serviceHost);
    read(kGoogleMusicHostKey, settings.musicHost);
    read(kGoogleMusicCookieDomainKey, settings.cookieDomain);
    read(kGoogleMusicClientKeyKey, settings.clientKey);
    if (settings.musicHost != GoogleMusicSettings().musicHost) {
      std::string::size_type const colon = settings.serviceHost.find("://");
      std::string const scheme =
          colon == std::string::npos ? "https" : settings.serviceHost.substr(0, colon);
      settings.signInPage = scheme + "://" + settings.musicHost + "/";
    }
    return settings;
  });
  auto const secrets = std::make_shared<LastFmSecrets>(keychain);
  setLastFmSettingsSource([weak, secrets] {
    LastFmSettings settings;
    boost::shared_ptr<SettingsFilePreferences> const preferences = weak.lock();
    if (!preferences) return settings;
    std::string const host = stringSetting(*preferences, kLastFmServiceHostKey);
    std::string::size_type const colon = host.find("://");
    std::string const scheme = colon == std::string::npos ? std::string() : host.substr(0, colon);
    // Web addresses only: the host also goes to the desktop's opener.
    if ((scheme == "http" || scheme == "https") && colon + 3 < host.size()) {
      std::string address = host.substr(colon + 3);
      while (!address.empty() && address.back() == '/') address.pop_back();
      if (!address.empty() && address.find_first_of("/?#@") == std::string::npos) {
        settings.scheme = scheme;
        settings.apiHost = address;
        settings.authHost = address;
      }
    }
    // The build's key and secret, unless the settings file names another
    // key, whose secret is then the keychain's.
    std::string const key = stringSetting(*preferences, kLastFmApiKeyKey);
    if (!key.empty() && key != settings.apiKey) {
      settings.apiKey = key;
      settings.sharedSecret = secrets->secretFor(key);
    } else if (!key.empty()) {
      std::string const secret = secrets->secretFor(key);
      if (!secret.empty()) settings.sharedSecret = secret;
    }
    return settings;
  });
}

}  // namespace Tulk
