// Where the application object sends the Last.fm calls: the settings file's
// host and key, the shared secret from the keychain, the real service and
// the build's key and secret when nothing (or nothing usable) is set.
#include <fstream>
#include <iterator>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "gui/scrobbling/last_fm_controller.h"
#include "gui/shell/app.h"
#include "core/app/last_fm_protocol.h"
#include "core/app/last_fm_settings.h"
#include "core/linux/settings_file_preferences.h"
#include "tests/app/last_fm_test_env.h"
#include "tests/gui/shell/gui_test_util.h"
#include "tests/support/fake_keychain.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

TEST(ServiceSettingsTest, LastFmFollowsTheSettingsFileAndTakesItsSecretFromTheKeychain) {
  char const kKey[] = "00112233445566778899aabbccddeeff";
  char const kSecret[] = "ffeeddccbbaa99887766554433221100";
  struct Case {
    char const* name;
    char const* host;        // "LastFmServiceHost"; null: not set
    char const* apiKey;      // "LastFmApiKey"; null: not set
    char const* keychainKey; // user name of the keychain item; null: no item
    char const* scheme;
    char const* apiHost;
    char const* authHost;
    char const* expectedKey;     // null: the build's
    char const* expectedSecret;  // null: the build's
  };
  Case const cases[] = {
      {"nothing set", nullptr, nullptr, nullptr, "https", "ws.audioscrobbler.com", "www.last.fm",
       nullptr, nullptr},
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
       "ws.audioscrobbler.com", "www.last.fm", nullptr, nullptr},
      {"a path after the host", "https://evil.example/x?y", nullptr, nullptr, "https",
       "ws.audioscrobbler.com", "www.last.fm", nullptr, nullptr},
      {"credentials in the host", "http://user@127.0.0.1:4100", nullptr, nullptr, "https",
       "ws.audioscrobbler.com", "www.last.fm", nullptr, nullptr},
      {"no host", "http://", nullptr, nullptr, "https", "ws.audioscrobbler.com", "www.last.fm",
       nullptr, nullptr},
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
    EXPECT_EQ(settings.apiKey, c.expectedKey ? c.expectedKey : lastFmApiKey());
    EXPECT_EQ(settings.sharedSecret, c.expectedSecret ? c.expectedSecret : lastFmSharedSecret());
  }
  setLastFmSettingsSource(LastFmSettingsSource());
}

class LastFmOverrideTest : public LastFmTestEnv {};

// As the demo runs the program: the stand-in's key in the settings file,
// its secret in the keychain, a Last.fm user signed in before.
TEST_F(LastFmOverrideTest, TheSettingsKeyWithTheKeychainSecretScrobbles) {
  ScratchFolder folder;
  auto preferences = boost::make_shared<SettingsFilePreferences>(folder.path("settings.json"));
  preferences->setValueForKey("LastFmServiceHost", Json::Value("http://" + _lastFm.apiHost()));
  preferences->setValueForKey("LastFmApiKey", Json::Value(Standin::LastFm::kApiKey));
  auto keychain = boost::make_shared<FakeKeychain>();
  keychain->save(App::kLastFmApiKeychainService, Standin::LastFm::kApiKey, Standin::LastFm::kSecret);
  std::string const session(32, 'b');
  _lastFm.addSession(session, "demo");
  keychain->save(LastFmController::kKeychainService, "demo", session);
  App app(preferences, keychain);

  LastFmController controller(keychain);
  ASSERT_TRUE(controller.enabled());
  controller.setDisplayedSong(FakeSong::create("a", {{"artist", "Artist"}, {"title", "Title"}},
                                               {{"durationMillis", 30000}}));
  controller.playTimePassed(15);
  LastFmProtocol::lastFmExecutor()->addTaskAndWait([] {});
  std::vector<Standin::LastFm::Call> const scrobbles = _lastFm.callsOf("track.scrobble");
  ASSERT_EQ(scrobbles.size(), 1u);
  EXPECT_TRUE(scrobbles[0].signatureValid);
  EXPECT_EQ(scrobbles[0].params.at("sk"), session);
  // The secret stays out of the settings file (written off this thread:
  // read once the writes made so far are on disk).
  preferences->flush();
  std::ifstream file(folder.path("settings.json"));
  std::string const written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(written.find(Standin::LastFm::kApiKey), std::string::npos);
  EXPECT_EQ(written.find(Standin::LastFm::kSecret), std::string::npos);
}

}  // namespace
}  // namespace Tulk
