/*
 * Prepares a local music service holding generated songs, signs in to it over HTTP, and starts the
 * program against it. SetUp first points the data and cache folders into the test's scratch
 * folder, then creates the services, fills them and stores the account's cookies. A test then
 * passes the result of returningUserSettings to launch, which shares the same keychain and server.
 * TearDown runs the other way: program first, server last.
 */
#include "tests/gui/shell/demo_program_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <vector>

#include <QTest>

#include <httplib.h>

#include "core/app/last_fm_settings.h"
#include "core/contracts/web_cookie.h"
#include "core/googleplay/google_play_service.h"
#include "standin/demo_account.h"

namespace Tulk {
namespace {

char const kDemoEmail[] = "demo@tulk.example";

}  // namespace

void DemoProgramTest::SetUp() {
  // The skip leaves SetUp before any service exists, yet GoogleTest still calls TearDown, which is
  // why service is checked for null there.
  if (!std::getenv("TULK_TEST_SCRATCH")) GTEST_SKIP() << "needs scripts/with-test-services.sh";
  setenv("XDG_DATA_HOME", folder.path("data").c_str(), 1);
  setenv("XDG_CACHE_HOME", folder.path("cache").c_str(), 1);
  LastFmSettings nowhere;
  nowhere.scheme = "http";
  nowhere.apiHost = "127.0.0.1:9";
  nowhere.authHost = "127.0.0.1:9";
  setLastFmSettingsSource([nowhere] { return nowhere; });
  host = "127.0.0.1:" + std::to_string(server.port());
  Standin::MusicServiceConfig config;
  config.musicHost = host;
  config.cookieDomain = "127.0.0.1";
  service.reset(new Standin::MusicService(server, config));
  lastFm.reset(new Standin::LastFm(server));
  // An ASSERT inside a helper returns from that helper only, so the wrapper is needed to stop
  // SetUp as well.
  ASSERT_NO_FATAL_FAILURE(serveDemoAccount());
  ASSERT_NO_FATAL_FAILURE(signInEarlier());
}

void DemoProgramTest::TearDown() {
  program.quit();
  // A request still held back must end before the service goes.
  if (service) service->releasePages();
  ownedServer.reset();
}

// The clip is made as the demo makes its songs.
void DemoProgramTest::serveDemoAccount() {
  std::string const mp3 = folder.path("clip.mp3");
  // For "sine 440" and 40 seconds the effect reads "synth 40 sine 440". The shell reports the
  // status of lame, the pipe's last command, so a failing sox may pass the status check and show
  // up only in the clip's size.
  std::string const make = "sox -n -r 44100 -c 2 -t wav - synth " + std::to_string(_demo.seconds) +
                           " " + _demo.synth + " vol 0.3 2>/dev/null | lame --quiet -b 128 - '" +
                           mp3 + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  std::ifstream in(mp3, std::ios::binary);
  Standin::DemoClip clip;
  clip.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  clip.durationMillis = _demo.seconds * 1000;
  ASSERT_GT(clip.bytes.size(), 1000u);
  // Artists, albums and tracks multiply: 3, 1 and 3 give the 9 songs a test then passes to launch.
  Standin::serveDemoAccount(Standin::makeDemoAccount(host, 1, _demo.artists, _demo.albumsPerArtist,
                                                     _demo.tracksPerAlbum),
                            {clip}, server, *service, *lastFm);
}

// Signs in on the stand-in's form and keeps the account's cookies in the
// keychain, as an earlier run of the program would have.
void DemoProgramTest::signInEarlier() {
  httplib::Client client("127.0.0.1", server.port());
  httplib::Params form{{"Email", kDemoEmail}, {"Passwd", service->config().password}};
  auto const answer = client.Post("/signin", form);
  ASSERT_TRUE(answer);
  std::vector<WebCookie> cookies;
  for (auto const& header : answer->headers) {
    if (header.first != "Set-Cookie") continue;
    // Keeps only the text before the first semicolon, so "a=b=c; Path=/" gives the name "a" and
    // the value "b=c". Without a semicolon, the whole header is the pair.
    std::string const pair = header.second.substr(0, header.second.find(';'));
    std::string::size_type const equals = pair.find('=');
    cookies.push_back(WebCookie({{"Name", pair.substr(0, equals)},
                                 {"Value", pair.substr(equals + 1)},
                                 {"Domain", "127.0.0.1"},
                                 {"Path", "/"}}));
  }
  // The response's status is not checked; a refused sign-in shows up here, by its cookie count.
  ASSERT_EQ(cookies.size(), 2u);
  keychain->save(GooglePlayService::keychainItemName(), kDemoEmail, writeCookieDocument(cookies));
}

boost::shared_ptr<SettingsFilePreferences> DemoProgramTest::returningUserSettings() {
  boost::shared_ptr<SettingsFilePreferences> const settings(
      new SettingsFilePreferences(folder.path("settings.json")));
  settings->setValueForKey("GoogleMusicServiceHost", Json::Value(server.baseUrl()));
  settings->setValueForKey("GoogleMusicHost", Json::Value(host));
  settings->setValueForKey("GoogleMusicCookieDomain", Json::Value("127.0.0.1"));
  settings->setValueForKey("GoogleMusicClientKey", Json::Value(service->config().clientKey));
  settings->setValueForKey("ReachabilityHost", Json::Value("127.0.0.1"));
  settings->setValueForKey("NotFirstRun", Json::Value(true));
  settings->setValueForKey("AppleRemoteVersionRan", Json::Value(true));
  settings->setValueForKey("RunCount", Json::Value(1));
  return settings;
}

void DemoProgramTest::launch(boost::shared_ptr<SettingsFilePreferences> const& settings,
                             SilentApp::Keep keep, std::uint64_t songs) {
  program.launch(boost::make_shared<SilentApp>(settings, keychain, CaptureWorker::kRealTime, keep));
  window()->resize(kWindowWidth, kWindowHeight);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
  // The count must match exactly, and waiting here keeps the event loop running while the library
  // fills.
  ASSERT_TRUE(QTest::qWaitFor([&] { return program.librarySongs() == songs; }, 60000));
}

}  // namespace Tulk
