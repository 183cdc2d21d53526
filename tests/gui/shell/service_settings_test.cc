// Where the application object sends the Last.fm calls: the settings file's
// host and key, the shared secret from the keychain, the real service when
// nothing (or nothing usable) is set.
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "gui/shell/app.h"
#include "core/app/last_fm_settings.h"
#include "core/linux/settings_file_preferences.h"
#include "tests/gui/shell/gui_test_util.h"
#include "tests/support/fake_keychain.h"

namespace Tulk {
namespace {

TEST(ServiceSettingsTest, LastFmFollowsTheSettingsFileAndTakesItsSecretFromTheKeychain) {
  char const kKey[] = "0123456789abcdef0123456789abcdef";
  char const kSecret[] = "fedcba9876543210fedcba9876543210";
  struct Case {
    char const* name;
    char const* host;        // "LastFmServiceHost"; null: not set
    char const* apiKey;      // "LastFmApiKey"; null: not set
    char const* keychainKey; // user name of the keychain item; null: no item
    char const* scheme;
    char const* apiHost;
    char const* authHost;
    char const* expectedKey;
    char const* expectedSecret;
  };
  Case const cases[] = {
      {"nothing set", nullptr, nullptr, nullptr, "https", "ws.audioscrobbler.com", "www.last.fm",
       "", ""},
      {"stand-in", "http://127.0.0.1:4100", kKey, kKey, "http", "127.0.0.1:4100",
       "127.0.0.1:4100", kKey, kSecret},
      {"trailing slash", "https://lastfm.example/", kKey, kKey, "https", "lastfm.example",
       "lastfm.example", kKey, kSecret},
      {"secret of another key", "http://127.0.0.1:4100", kKey, "another", "http",
       "127.0.0.1:4100", "127.0.0.1:4100", kKey, ""},
      {"key without a keychain item", nullptr, kKey, nullptr, "https", "ws.audioscrobbler.com",
       "www.last.fm", kKey, ""},
      {"not a web address", "file:///etc", kKey, kKey, "https", "ws.audioscrobbler.com",
       "www.last.fm", kKey, kSecret},
      {"script address", "javascript://alert(1)", nullptr, nullptr, "https",
       "ws.audioscrobbler.com", "www.last.fm", "", ""},
      {"a path after the host", "https://evil.example/x?y", nullptr, nullptr, "https",
       "ws.audioscrobbler.com", "www.last.fm", "", ""},
      {"credentials in the host", "http://user@127.0.0.1:4100", nullptr, nullptr, "https",
       "ws.audioscrobbler.com", "www.last.fm", "", ""},
      {"no host", "http://", nullptr, nullptr, "https", "ws.audioscrobbler.com", "www.last.fm",
       "", ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    auto preferences = boost::make_shared<SettingsFilePreferences>(folder.path("settings.json"));
    if (c.host) preferences->setValueForKey("LastFmServiceHost", Json::Value(c.host));
    if (c.apiKey) preferences->setValueForKey("LastFmApiKey", Json::Value(c.apiKey));
    auto keychain = boost::make_shared<FakeKeychain>();
    if (c.keychainKey) keychain->save(App::kLastFmApiKeychainService, c.keychainKey, kSecret);
    App app(preferences, keychain);
    LastFmSettings const settings = currentLastFmSettings();
    EXPECT_EQ(settings.scheme, c.scheme);
    EXPECT_EQ(settings.apiHost, c.apiHost);
    EXPECT_EQ(settings.authHost, c.authHost);
    EXPECT_EQ(settings.apiKey, c.expectedKey);
    EXPECT_EQ(settings.sharedSecret, c.expectedSecret);
  }
  setLastFmSettingsSource(LastFmSettingsSource());
}

}  // namespace
}  // namespace Tulk
