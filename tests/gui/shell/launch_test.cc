// The whole program against the stand-in: a first launch signs in through
// the stand-in's real sign-in page in the web engine, a second one signs in
// from the keychain and shows the stored library before the service
// answers.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWebEngineView>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "app/prefs/preferences_window.h"
#include "app/shell/app.h"
#include "app/shell/app_delegate.h"
#include "app/shell/main_window.h"
#include "app/shell/session_events.h"
#include "app/shell/settings_observer.h"
#include "app/shell/web_login_page.h"
#include "core/app/service_manager.h"
#include "core/contracts/i_service.h"
#include "core/contracts/web_cookie.h"
#include "core/googleplay/google_music_settings.h"
#include "core/googleplay/google_play_service.h"
#include "core/linux/secret_service_keychain.h"
#include "core/linux/settings_file_preferences.h"
#include "core/model/session_manager.h"
#include "core/model/song_array.h"
#include "core/playback/capture_worker.h"
#include "tests/gui/shell/gui_test_util.h"
#include "standin/standin_music_service.h"
#include "tests/gui/shell/silent_app.h"
#include "standin/standin_server.h"

namespace Tulk {
namespace {

constexpr std::size_t kSongs = 300;


QWidget* visibleWindowNamed(QString const& name) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == name && widget->isVisible()) return widget;
  }
  return nullptr;
}

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("TULK_TEST_SCRATCH")) GTEST_SKIP() << "needs scripts/with-test-services.sh";
    // Folders of this test only: the store, the caches, the settings.
    setenv("XDG_DATA_HOME", folder.path("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", folder.path("cache").c_str(), 1);
    Standin::MusicServiceConfig config;
    config.musicHost = "127.0.0.1:" + std::to_string(server.port());
    config.cookieDomain = "127.0.0.1";
    service.reset(new Standin::MusicService(server, config));
    service->setLibrary(Standin::MusicService::makeLibrary(kSongs), 100);
    keychain.reset(new SecretServiceKeychain());
    keychain->forget(GooglePlayService::keychainItemName());
  }

  void TearDown() override {
    quit();
    // A request still held back must end before the service goes.
    if (service) service->releasePages();
    ownedServer.reset();
    if (keychain) keychain->forget(GooglePlayService::keychainItemName());
  }

  // One run of the program over this test's settings file and keychain.
  void launch() {
    boost::shared_ptr<SettingsFilePreferences> const settings(
        new SettingsFilePreferences(folder.path("settings.json")));
    settings->setValueForKey("GoogleMusicServiceHost", Json::Value(server.baseUrl()));
    settings->setValueForKey("GoogleMusicHost", Json::Value(service->config().musicHost));
    settings->setValueForKey("GoogleMusicCookieDomain", Json::Value("127.0.0.1"));
    settings->setValueForKey("GoogleMusicClientKey", Json::Value(service->config().clientKey));
    app.reset(new SilentApp(settings, keychain, CaptureWorker::kAsFastAsPossible));
    IApp::setInstance(app);
    settings->registerDefaults(AppDelegate::interfaceDefaults());
    delegate.reset(new AppDelegate(app, new SessionEvents()));
    delegate->applicationWillFinishLaunching();
    delegate->mainWindow()->show();
    delegate->applicationDidFinishLaunching();
  }

  void quit() {
    delegate.reset();
    if (app) {
      QTest::qWait(50);
      app->release();
    }
    app.reset();
    IApp::setInstance(boost::shared_ptr<IApp>());
  }

  int serviceState() {
    return int(app->serviceManager()->googlePlayService()->stateSignal().lastValue());
  }
  std::uint64_t librarySongs() {
    return app->sessionManager()->libraryPlaylist()->songArray()->count();
  }

  ScratchFolder folder;
  // Stopped in TearDown before the service it serves goes.
  std::unique_ptr<Standin::Server> ownedServer{new Standin::Server()};
  Standin::Server& server = *ownedServer;
  std::unique_ptr<Standin::MusicService> service;
  boost::shared_ptr<IKeychain> keychain;
  boost::shared_ptr<SilentApp> app;
  std::unique_ptr<AppDelegate> delegate;
};

TEST_F(LaunchTest, FirstLaunchSignsInOnThePageAndTheNextFromTheKeychain) {
  launch();
  PreferencesWindow* preferences = delegate->preferencesWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return preferences->isVisible(); }, 5000))
      << "nothing stored: the preferences open";
  EXPECT_TRUE(delegate->settings()->boolForKey("NotFirstRun"));
  EXPECT_EQ(delegate->settings()->integerForKey("RunCount"), 1);
  QPushButton* button = preferences->connectButton();
  EXPECT_EQ(button->text(), "Log In");
  QTest::mouseClick(button, Qt::LeftButton);

  QWidget* signIn = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (signIn = visibleWindowNamed("webLoginWindow")); },
                              30000));
  QWebEngineView* view = signIn->findChild<QWebEngineView*>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->title() == "Sign in"; }, 20000));
  EXPECT_EQ(button->text(), "Connecting...");
  EXPECT_FALSE(button->isEnabled());
  view->page()->runJavaScript(
      "function type(id, text) { var e = document.getElementById(id); e.value = text;"
      "  e.dispatchEvent(new Event('input', {bubbles: true})); }"
      "type('Email', 'demo@example.com'); type('Passwd', 'standin-password');"
      "document.getElementById('signin').requestSubmit();");

  ASSERT_TRUE(QTest::qWaitFor([&] { return button->text() == "Log Out"; }, 30000));
  EXPECT_EQ(serviceState(), 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return librarySongs() == kSongs; }, 30000));
  EXPECT_EQ(service->formSignIns(), 1);
  // The cookies came out of the window's own store into the keychain.
  EXPECT_EQ(keychain->userName(GooglePlayService::keychainItemName()), "demo@example.com");
  std::vector<WebCookie> stored;
  for (auto const& properties :
       readCookieDocument(keychain->password(GooglePlayService::keychainItemName())))
    stored.push_back(WebCookie(properties));
  bool token = false;
  for (WebCookie const& cookie : stored)
    if (cookie.name() == "xt" && cookie.value() == service->config().token) token = true;
  EXPECT_TRUE(token);
  // Let the store write the library before the program goes.
  QTest::qWait(2500);
  quit();

  service->holdBackPage(1);
  int const startPages = service->startPageLoads();
  launch();
  ASSERT_TRUE(QTest::qWaitFor([&] { return librarySongs() == kSongs; }, 30000))
      << "the stored library shows while the service holds its answers";
  EXPECT_EQ(visibleWindowNamed("webLoginWindow"), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return serviceState() == 2; }, 30000));
  EXPECT_GT(service->startPageLoads(), startPages) << "signed in again with the kept cookies";
  EXPECT_EQ(service->formSignIns(), 1) << "without the form";
  EXPECT_EQ(visibleWindowNamed("webLoginWindow"), nullptr);
  service->releasePages();
  // The refresh ends before the program and the service go: its requests
  // must not run on into the end of the process.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !app->sessionManager()->busy().value(); }, 30000));
  QTest::qWait(200);
}

}  // namespace
}  // namespace Tulk
