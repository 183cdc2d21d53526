// The whole program against the stand-in: a first launch signs in through
// the stand-in's real sign-in page in the sign-in browser's process, a
// second one signs in from the keychain and shows the stored library before
// the service answers, and a third, whose sign-in browser cannot start,
// still shows the stored library.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "gui/prefs/preferences_window.h"
#include "gui/shell/app.h"
#include "gui/shell/app_delegate.h"
#include "gui/shell/main_window.h"
#include "gui/common/settings_observer.h"
#include "gui/weblogin/web_helper_process.h"
#include "gui/weblogin/web_login_window.h"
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
#include "tests/gui/shell/program_run.h"
#include "tests/gui/shell/silent_app.h"
#include "standin/standin_server.h"

namespace Tulk {
namespace {

constexpr std::size_t kSongs = 300;

// The program's sign-in window, noting every show.
class WatchedWebWindow : public IWebWindow {
 public:
  WatchedWebWindow(boost::shared_ptr<IWebWindowDelegate> const& delegate,
                   std::vector<std::string>* shown)
      : IWebWindow(delegate), _window(WebLoginWindow::create(delegate)), _shown(shown) {}

  void setUserAgent(std::string const& agent) override { _window->setUserAgent(agent); }
  std::string currentUrl() override { return _window->currentUrl(); }
  std::string title() override { return _window->title(); }
  std::vector<WebCookie> cookies() override { return _window->cookies(); }
  void loadUrl(std::string const& url) override { _window->loadUrl(url); }
  void setCookie(WebCookie const& cookie) override { _window->setCookie(cookie); }
  void show(std::string const& title) override {
    _shown->push_back(title);
    _window->show(title);
  }
  bool isVisible() override { return _window->isVisible(); }
  std::string elementValue(std::string const& id) override { return _window->elementValue(id); }

  void runScript(std::string const& script) {
    static_cast<WebLoginWindow*>(_window.get())->runScript(script);
  }

 private:
  boost::shared_ptr<IWebWindow> const _window;
  std::vector<std::string>* const _shown;
};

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
    boost::shared_ptr<SilentApp> const app(
        new SilentApp(settings, keychain, CaptureWorker::kAsFastAsPossible));
    shownTitles.clear();
    webWindows.clear();
    app->setWebWindowFactory([this](boost::shared_ptr<IWebWindowDelegate> const& delegate) {
      boost::shared_ptr<WatchedWebWindow> const window(
          new WatchedWebWindow(delegate, &shownTitles));
      webWindows.push_back(window);
      return boost::shared_ptr<IWebWindow>(window);
    });
    program.launch(app);
  }

  void quit() { program.quit(); }

  int serviceState() {
    return int(program.app()->serviceManager()->googlePlayService()->stateSignal().lastValue());
  }
  std::uint64_t librarySongs() { return program.librarySongs(); }
  // A sign-in window of the program that shows the page with that title.
  boost::shared_ptr<WatchedWebWindow> visibleWebWindowTitled(std::string const& title) {
    for (auto const& weak : webWindows) {
      boost::shared_ptr<WatchedWebWindow> const window = weak.lock();
      if (window && window->isVisible() && window->title() == title) return window;
    }
    return boost::shared_ptr<WatchedWebWindow>();
  }

  ScratchFolder folder;
  // Stopped in TearDown before the service it serves goes.
  std::unique_ptr<Standin::Server> ownedServer{new Standin::Server()};
  Standin::Server& server = *ownedServer;
  std::unique_ptr<Standin::MusicService> service;
  boost::shared_ptr<IKeychain> keychain;
  ProgramRun program;
  std::vector<boost::weak_ptr<WatchedWebWindow>> webWindows;
  std::vector<std::string> shownTitles;
};

TEST_F(LaunchTest, FirstLaunchSignsInOnThePageAndTheNextFromTheKeychain) {
  launch();
  PreferencesWindow* preferences = program.delegate()->preferencesWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return preferences->isVisible(); }, 20000))
      << "nothing stored: the preferences open";
  EXPECT_TRUE(program.delegate()->settings()->boolForKey("NotFirstRun"));
  EXPECT_EQ(program.delegate()->settings()->integerForKey("RunCount"), 1);
  QPushButton* button = preferences->connectButton();
  EXPECT_EQ(button->text(), "Log In");
  QTest::mouseClick(button, Qt::LeftButton);

  boost::shared_ptr<WatchedWebWindow> signIn;
  ASSERT_TRUE(QTest::qWaitFor([&] { return bool(signIn = visibleWebWindowTitled("Sign in")); },
                              30000));
  EXPECT_EQ(shownTitles, std::vector<std::string>{"Authentication"});
  EXPECT_EQ(button->text(), "Connecting...");
  EXPECT_FALSE(button->isEnabled());
  signIn->runScript(
      "function type(id, text) { var e = document.getElementById(id); e.value = text;"
      "  e.dispatchEvent(new Event('input', {bubbles: true})); }"
      "type('Email', 'demo@example.com'); type('Passwd', 'standin-password');"
      "document.getElementById('signin').requestSubmit();");

  signIn.reset();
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return serviceState() == 2; }, 30000));
  EXPECT_GT(service->startPageLoads(), startPages) << "signed in again with the kept cookies";
  EXPECT_EQ(service->formSignIns(), 1) << "without the form";
  EXPECT_TRUE(shownTitles.empty()) << "no sign-in window shown";
  service->releasePages();
  // The refresh ends before the program and the service go: its requests
  // must not run on into the end of the process.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !program.app()->sessionManager()->busy().value(); }, 30000));
  QTest::qWait(200);
  quit();

  // Without its sign-in browser the program still runs: the sign-in ends
  // as a failed load does, and the account stays stored for the next time.
  QString const browser = WebHelperProcess::defaultProgram();
  WebHelperProcess::setDefaultProgram(QString::fromStdString(folder.path("no-web-login")));
  launch();
  bool const ended = QTest::qWaitFor(
      [&] { return !webWindows.empty() && serviceState() == 0; }, 30000);
  WebHelperProcess::setDefaultProgram(browser);
  ASSERT_TRUE(ended) << "the sign-in came to an end";
  EXPECT_TRUE(program.window()->isVisible());
  EXPECT_TRUE(shownTitles.empty());
  EXPECT_EQ(keychain->userName(GooglePlayService::keychainItemName()), "demo@example.com");
}

}  // namespace
}  // namespace Tulk
