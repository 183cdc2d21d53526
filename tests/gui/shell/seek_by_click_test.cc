// Seeking with the mouse in the running program, against the stand-in: a
// song whose sound is a sweep (every moment has a pitch of its own) plays
// through the capturing output, and the pitch of what was heard last tells
// where in the song the sound is after a click or a drag on the position bar.
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include <QApplication>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTest>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <httplib.h>

#include "core/app/last_fm_settings.h"
#include "core/contracts/web_cookie.h"
#include "core/googleplay/google_play_service.h"
#include "core/linux/settings_file_preferences.h"
#include "core/model/i_player.h"
#include "core/model/session_manager.h"
#include "core/model/song_array.h"
#include "core/playback/capture_worker.h"
#include "core/playback/playback_controller.h"
#include "gui/desktop/session_events.h"
#include "gui/look/themed_slider.h"
#include "gui/shell/app.h"
#include "gui/shell/app_delegate.h"
#include "gui/shell/main_window.h"
#include "gui/table/song_table_view.h"
#include "standin/demo_account.h"
#include "standin/standin_lastfm.h"
#include "standin/standin_music_service.h"
#include "standin/standin_server.h"
#include "tests/gui/shell/gui_test_util.h"
#include "tests/support/fake_keychain.h"

namespace Tulk {
namespace {

// The sweep: 200 Hz rising to 4 kHz exponentially over a minute.
constexpr double kSongSeconds = 60.0;
constexpr double kLowHz = 200.0;
constexpr double kHighHz = 4000.0;
char const kDemoEmail[] = "demo@tulk.example";

// Where in the sweep a pitch is heard.
double secondsOfPitch(double hertz) {
  return kSongSeconds * std::log(hertz / kLowHz) / std::log(kHighHz / kLowHz);
}

// The pitch of the last 0.2 s of interleaved stereo, from its zero crossings.
double pitchOfLatest(std::vector<float> const& samples) {
  std::size_t const frames = 8820;
  if (samples.size() < 2 * frames) return 0.0;
  std::size_t const first = samples.size() - 2 * frames;
  int crossings = 0;
  for (std::size_t i = first + 2; i < samples.size(); i += 2)
    if ((samples[i - 2] < 0.0f) != (samples[i] < 0.0f)) ++crossings;
  return crossings / 2.0 / (frames / 44100.0);
}

class SeekByClickTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
    std::string const mp3 = folder.path("sweep.mp3");
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -t wav - synth 60 sine 200-4000 vol 0.3 2>/dev/null"
                           " | lame --quiet -b 128 - '" + mp3 + "'").c_str()),
              0);
    std::ifstream in(mp3, std::ios::binary);
    Standin::DemoClip clip;
    clip.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    clip.durationMillis = static_cast<unsigned>(kSongSeconds * 1000);
    ASSERT_GT(clip.bytes.size(), 1000u);
    Standin::serveDemoAccount(Standin::makeDemoAccount(host, 1, 2, 1, 3), {clip}, server, *service,
                              *lastFm);
    // Signed in earlier: the cookies wait in the keychain.
    httplib::Client client("127.0.0.1", server.port());
    httplib::Params form{{"Email", kDemoEmail}, {"Passwd", service->config().password}};
    auto const answer = client.Post("/signin", form);
    ASSERT_TRUE(answer);
    std::vector<WebCookie> cookies;
    for (auto const& header : answer->headers) {
      if (header.first != "Set-Cookie") continue;
      std::string const pair = header.second.substr(0, header.second.find(';'));
      std::string::size_type const equals = pair.find('=');
      cookies.push_back(WebCookie({{"Name", pair.substr(0, equals)},
                                   {"Value", pair.substr(equals + 1)},
                                   {"Domain", "127.0.0.1"},
                                   {"Path", "/"}}));
    }
    keychain->save(GooglePlayService::keychainItemName(), kDemoEmail, writeCookieDocument(cookies));
  }

  void TearDown() override {
    if (app) PlaybackController::instance()->play(boost::shared_ptr<ISong>());
    delegate.reset();
    if (app) {
      QTest::qWait(50);
      app->release();
    }
    app.reset();
    IApp::setInstance(boost::shared_ptr<IApp>());
    if (service) service->releasePages();
    ownedServer.reset();
  }

  // The program with its sound kept by a capturing output at the pace of
  // real playback.
  class CapturingApp : public App {
   public:
    CapturingApp(boost::shared_ptr<SettingsFilePreferences> const& settings,
                 boost::shared_ptr<IKeychain> const& keychain, boost::shared_ptr<CaptureWorker>* made)
        : App(settings, keychain, [made] {
            *made = boost::make_shared<CaptureWorker>(CaptureWorker::kRealTime);
            return boost::shared_ptr<IPlaybackWorker>(*made);
          }) {}
    void release() {
      _serviceManager.reset();
      _preferencesPanel.reset();
      _sessionManager.reset();
      _player.reset();
    }
  };

  void launch() {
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
    app.reset(new CapturingApp(settings, keychain, &worker));
    IApp::setInstance(app);
    settings->registerDefaults(AppDelegate::interfaceDefaults());
    delegate.reset(new AppDelegate(app, new SessionEvents()));
    delegate->applicationWillFinishLaunching();
    window()->show();
    delegate->applicationDidFinishLaunching();
    window()->resize(1000, 640);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return librarySongs() == 6; }, 60000));
  }

  MainWindow* window() const { return delegate->mainWindow(); }
  std::uint64_t librarySongs() {
    boost::shared_ptr<SessionManager> const sessions = app->sessionManager();
    if (!sessions || !sessions->libraryPlaylist()) return 0;
    return sessions->libraryPlaylist()->songArray()->count();
  }

  // Where in the song the sound is, once the output has played on for a
  // while after the last move.
  double heardSeconds() {
    QTest::qWait(1500);
    return secondsOfPitch(pitchOfLatest(worker->samples()));
  }

  QPoint along(ThemedSlider* slider, double share) {
    return QPoint(static_cast<int>(share * slider->width()), slider->height() / 2);
  }

  ScratchFolder folder;
  std::unique_ptr<Standin::Server> ownedServer{new Standin::Server()};
  Standin::Server& server = *ownedServer;
  std::string host;
  std::unique_ptr<Standin::MusicService> service;
  std::unique_ptr<Standin::LastFm> lastFm;
  boost::shared_ptr<IKeychain> keychain = boost::make_shared<FakeKeychain>();
  boost::shared_ptr<CaptureWorker> worker;
  boost::shared_ptr<CapturingApp> app;
  std::unique_ptr<AppDelegate> delegate;
};

TEST_F(SeekByClickTest, ClicksAndDragsOnThePositionBarMoveTheSoundThere) {
  launch();
  if (!worker) GTEST_SKIP() << "the process's output was made by an earlier test";
  SongTableView* const table = window()->findChild<SongTableView*>();
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 6; }, 30000));
  table->doubleClick(table->model()->index(0, 1));
  boost::shared_ptr<IPlayer> const player = app->player();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return player->playing().lastValue() && player->ratio().lastValue() > 0.0f; }, 30000));
  EXPECT_LT(heardSeconds(), 10.0) << "the song starts at its beginning";

  ThemedSlider* const slider = window()->findChild<ThemedSlider*>("playbackPositionSlider");
  ASSERT_NE(slider, nullptr);
  ASSERT_TRUE(slider->isVisible());
  // Where the knob went, in seconds of the song.
  auto knobSeconds = [&] { return slider->value() / 1000.0 * kSongSeconds; };
  // The sound is heardSeconds' wait past where it was sent.
  double const kWaited = 1.5;

  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, along(slider, 0.85));
  double const late = knobSeconds();
  EXPECT_NEAR(late, 0.85 * kSongSeconds, 5.0) << "the knob goes where the bar was clicked";
  EXPECT_NEAR(heardSeconds(), late + kWaited, 1.5);
  // The song plays on; a click on the same place takes it back there.
  QTest::qWait(4000);
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, along(slider, 0.85));
  EXPECT_NEAR(knobSeconds(), late, 0.1);
  EXPECT_NEAR(heardSeconds(), late + kWaited, 1.5) << "the same place again";
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, along(slider, 0.2));
  double const early = knobSeconds();
  EXPECT_NEAR(early, 0.2 * kSongSeconds, 5.0);
  EXPECT_NEAR(heardSeconds(), early + kWaited, 1.5);

  // A drag from 60% back to 30% lands where the button comes up.
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, along(slider, 0.6));
  for (double share : {0.5, 0.4, 0.3}) {
    QPoint const at = along(slider, share);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), slider->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QTest::qWait(300);
  }
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, along(slider, 0.3));
  double const dragged = knobSeconds();
  EXPECT_NEAR(dragged, 0.3 * kSongSeconds, 5.0);
  EXPECT_NEAR(heardSeconds(), dragged + kWaited, 1.5);
  // The knob shows where the sound is.
  EXPECT_NEAR(knobSeconds(), dragged + kWaited, 1.5);
}

}  // namespace
}  // namespace Tulk
