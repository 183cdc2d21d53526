// The main window as a user sees it, on the demo account, in each visual
// theme, compared with the pictures in docs/ that the README shows. A change
// of look therefore shows up as a changed picture in review.
//
// The run is made repeatable: a fixed window size, the fonts Debian 12's
// fontconfig gives, the first song started and paused at its beginning (the
// times read 00:00), no activity spinner, everything delivered. A picture that differs beyond a small
// tolerance fails the test and leaves the picture taken and a difference
// picture (differing pixels in red) in screenshots/ of the working folder.
//
// New reference pictures: scripts/update-screenshots.sh (runs these tests
// with TULK_UPDATE_SCREENSHOTS=1, which writes docs/ instead of comparing).
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <QLabel>
#include <QTest>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <httplib.h>

#include "gui/look/theme_manager.h"
#include "gui/look/theme_change.h"
#include "gui/prefs/preferences_window.h"
#include "gui/shell/app.h"
#include "gui/shell/app_delegate.h"
#include "gui/shell/main_window.h"
#include "gui/desktop/session_events.h"
#include "gui/common/settings_observer.h"
#include "core/app/last_fm_settings.h"
#include "core/app/service_manager.h"
#include "core/contracts/i_service.h"
#include "core/contracts/web_cookie.h"
#include "core/googleplay/google_play_service.h"
#include "core/linux/settings_file_preferences.h"
#include "core/model/session_manager.h"
#include "core/model/song_array.h"
#include "core/playback/capture_worker.h"
#include "core/playback/playback_controller.h"
#include "standin/demo_account.h"
#include "standin/standin_lastfm.h"
#include "standin/standin_music_service.h"
#include "tests/gui/shell/silent_app.h"
#include "standin/standin_server.h"
#include "gui/table/song_table_view.h"
#include "core/model/i_player.h"
#include "tests/gui/shell/gui_test_util.h"
#include "tests/support/fake_keychain.h"

namespace Tulk {
namespace {

constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 640;
// A pixel differs when one of its channels is off by more than this; the
// picture matches while at most this share of its pixels differ
// (anti-aliasing may move by a shade between runs, a changed look moves far
// more).
constexpr int kChannelTolerance = 24;
constexpr double kDifferingShare = 0.002;

char const kDemoEmail[] = "demo@tulk.example";

QString referencePath(QString const& theme) {
  return QStringLiteral(TULK_SOURCE_DIR "/docs/main-window-%1.png").arg(theme);
}

// How many pixels differ beyond the tolerance; diff shows them in red over
// a faded copy of the expected picture.
long differingPixels(QImage const& expected, QImage const& actual, QImage* diff) {
  *diff = expected.convertToFormat(QImage::Format_ARGB32);
  {
    QPainter fade(diff);
    fade.fillRect(diff->rect(), QColor(255, 255, 255, 200));
  }
  long count = 0;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      QRgb const a = expected.pixel(x, y);
      QRgb const b = actual.pixel(x, y);
      int const delta = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
      if (delta > kChannelTolerance) {
        ++count;
        diff->setPixel(x, y, qRgb(255, 0, 0));
      }
    }
  }
  return count;
}


class MainWindowScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("TULK_TEST_SCRATCH")) GTEST_SKIP() << "needs scripts/with-test-services.sh";
    setenv("XDG_DATA_HOME", folder.path("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", folder.path("cache").c_str(), 1);
    // Album art comes from the music service alone: Last.fm points nowhere.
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
    // One clip, made as the demo makes its songs, stands for every song.
    std::string const mp3 = folder.path("clip.mp3");
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -t wav - synth 20 sine 220 vol 0.3 2>/dev/null | "
                           "lame --quiet -b 128 - '" + mp3 + "'").c_str()),
              0);
    std::ifstream in(mp3, std::ios::binary);
    Standin::DemoClip clip;
    clip.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    clip.durationMillis = 20000;
    ASSERT_GT(clip.bytes.size(), 1000u);
    Standin::serveDemoAccount(Standin::makeDemoAccount(host, 1), {clip}, server, *service, *lastFm);
    signInOnTheStandin();
  }

  void TearDown() override {
    quit();
    ThemeManager::refreshTheme();
    if (service) service->releasePages();
    ownedServer.reset();
  }

  // A sign-in made earlier: the account's cookies are in the keychain, so
  // the program signs in without its web window.
  void signInOnTheStandin() {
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
    ASSERT_EQ(cookies.size(), 2u);
    keychain->save(GooglePlayService::keychainItemName(), kDemoEmail, writeCookieDocument(cookies));
  }

  void launch(std::string const& theme) {
    boost::shared_ptr<SettingsFilePreferences> const settings(
        new SettingsFilePreferences(folder.path("settings.json")));
    settings->setValueForKey("GoogleMusicServiceHost", Json::Value(server.baseUrl()));
    settings->setValueForKey("GoogleMusicHost", Json::Value(host));
    settings->setValueForKey("GoogleMusicCookieDomain", Json::Value("127.0.0.1"));
    settings->setValueForKey("GoogleMusicClientKey", Json::Value(service->config().clientKey));
    settings->setValueForKey("ReachabilityHost", Json::Value("127.0.0.1"));
    // A returning user: no first-run window, no announcement or feedback.
    settings->setValueForKey("NotFirstRun", Json::Value(true));
    settings->setValueForKey("AppleRemoteVersionRan", Json::Value(true));
    settings->setValueForKey("RunCount", Json::Value(1));
    settings->setValueForKey("VisualTheme", Json::Value(theme));
    app.reset(new SilentApp(settings, keychain, CaptureWorker::kRealTime));
    IApp::setInstance(app);
    // The program itself starts in the stored theme, whatever ran before in
    // this process.
    settings->registerDefaults(AppDelegate::interfaceDefaults());
    delegate.reset(new AppDelegate(app, new SessionEvents()));
    delegate->applicationWillFinishLaunching();
    window()->show();
    delegate->applicationDidFinishLaunching();
    window()->resize(kWindowWidth, kWindowHeight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return librarySongs() == 2400; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window()->progressIndicator()->isVisible(); }, 30000));
  }

  // The user double-clicks the first song and pauses it once it sounds; it is
  // taken back to its beginning, and its album art arrives.
  void playFirstSongPaused() {
    SongTableView* const table = window()->findChild<SongTableView*>();
    ASSERT_NE(table, nullptr);
    QModelIndex const first = table->model()->index(0, 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(first).center());
    table->doubleClick(first);
    boost::shared_ptr<IPlayer> const player = app->player();
    // Paused once the sound runs (the position has moved).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player->playing().lastValue() && player->ratio().lastValue() > 0.0f; }, 20000));
    player->playPause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->playing().lastValue(); }, 20000));
    player->seek(0.0f);
    QLabel* const elapsed = window()->findChild<QLabel*>("songElapsed");
    ASSERT_NE(elapsed, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player->ratio().lastValue() == 0.0f && elapsed->text() == "00:00"; }, 20000))
        << "shown: " << elapsed->text().toStdString();
    QLabel* const art = window()->findChild<QLabel*>("albumArtImageWell");
    ASSERT_NE(art, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !art->pixmap().isNull(); }, 20000));
  }

  void quit() {
    // The process-wide playback lets go of the song (and its session).
    if (app) PlaybackController::instance()->play(boost::shared_ptr<ISong>());
    delegate.reset();
    if (app) {
      QTest::qWait(50);
      app->release();
    }
    app.reset();
    IApp::setInstance(boost::shared_ptr<IApp>());
    // The next test starts from the light theme's palette.
    applyVisualThemeChange();
  }

  MainWindow* window() const { return delegate->mainWindow(); }
  std::uint64_t librarySongs() {
    boost::shared_ptr<SessionManager> const sessions = app->sessionManager();
    if (!sessions || !sessions->libraryPlaylist()) return 0;
    return sessions->libraryPlaylist()->songArray()->count();
  }

  // The user picks the theme in the preferences window.
  void chooseTheme(QString const& name) {
    QComboBox* const chooser = delegate->preferencesWindow()->themeChooser();
    int const index = chooser->findData(name);
    ASSERT_GE(index, 0);
    chooser->setCurrentIndex(index);
    emit chooser->activated(index);
  }

  // Lets pending layouts, deliveries and animations finish, then takes the
  // window as it would be drawn on screen.
  QImage shot() {
    QTest::qWait(1500);
    return window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  void expectLooksLike(QImage const& actual, QString const& theme) {
    ASSERT_EQ(actual.size(), QSize(kWindowWidth, kWindowHeight));
    QString const reference = referencePath(theme);
    if (qEnvironmentVariableIsSet("TULK_UPDATE_SCREENSHOTS")) {
      ASSERT_TRUE(actual.save(reference));
      return;
    }
    QImage const expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "no reference picture " << reference.toStdString();
    ASSERT_EQ(expected.size(), actual.size());
    QImage diff;
    long const differing = differingPixels(expected, actual, &diff);
    long const allowed = static_cast<long>(kDifferingShare * actual.width() * actual.height());
    if (differing > allowed) {
      QDir().mkpath("screenshots");
      QString const stem = QDir("screenshots").absoluteFilePath("main-window-" + theme);
      actual.save(stem + "-actual.png");
      diff.save(stem + "-diff.png");
      ADD_FAILURE() << differing << " pixels differ from " << reference.toStdString()
                    << " (at most " << allowed << " may); see " << stem.toStdString()
                    << "-actual.png and -diff.png";
    }
  }

  ScratchFolder folder;
  std::unique_ptr<Standin::Server> ownedServer{new Standin::Server()};
  Standin::Server& server = *ownedServer;
  std::string host;
  std::unique_ptr<Standin::MusicService> service;
  std::unique_ptr<Standin::LastFm> lastFm;
  boost::shared_ptr<IKeychain> keychain = boost::make_shared<FakeKeychain>();
  boost::shared_ptr<SilentApp> app;
  std::unique_ptr<AppDelegate> delegate;
};

TEST_F(MainWindowScreenshotTest, ModernDarkAtStart) {
  launch("ThemeModernDark");
  playFirstSongPaused();
  expectLooksLike(shot(), "modern-dark");
}

// The user switches themes while the program runs: every view redraws in
// the new theme, exactly as after a start in it, and back again.
TEST_F(MainWindowScreenshotTest, CocoaAtStartAndSwitchingAtRunTime) {
  launch("ThemeCocoa");
  playFirstSongPaused();
  expectLooksLike(shot(), "cocoa");
  if (qEnvironmentVariableIsSet("TULK_UPDATE_SCREENSHOTS")) return;
  chooseTheme("ThemeModernDark");
  expectLooksLike(shot(), "modern-dark");
  chooseTheme("ThemeCocoa");
  expectLooksLike(shot(), "cocoa");
}

}  // namespace
}  // namespace Tulk
