// A signed-in account against the stand-in: the client's settings pointed
// at it, a fake application with a scripted browser, a data folder of its
// own, and the session manager and service as the application makes them;
// and a player double that plays one song.

#ifndef TULK_TESTS_GOOGLEPLAY_ACCOUNT_TEST_UTIL_H_
#define TULK_TESTS_GOOGLEPLAY_ACCOUNT_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/default_executor.h"
#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/googleplay/google_music_settings.h"
#include "core/googleplay/google_play_service.h"
#include "core/googleplay/google_play_session_impl.h"
#include "core/googleplay/wall_clock.h"
#include "core/model/edit_journal.h"
#include "core/model/i_playlist.h"
#include "core/model/library_schema.h"
#include "core/model/session_manager.h"
#include "core/model/song.h"
#include "core/playback/download_settings.h"
#include "core/store/persistent_store.h"
#include "core/model/song_array.h"
#include "standin/standin_music_service.h"
#include "standin/standin_server.h"
#include "tests/support/fake_app.h"
#include "tests/support/scripted_web_window.h"

namespace Tulk {

char const* const kAccount = "ann@example.com";

class AccountTest : public ::testing::Test {
 protected:
  explicit AccountTest(Standin::MusicServiceConfig const& config = Standin::MusicServiceConfig())
      : service(server, config) {}

  void SetUp() override {
    Base::initGlobalLocale();
    GoogleMusicSettings settings;
    settings.serviceHost = server.baseUrl();
    settings.musicHost = service.config().musicHost;
    settings.cookieDomain = service.config().cookieDomain;
    settings.clientKey = service.config().clientKey;
    settings.signInPage = server.url("/");
    setGoogleMusicSettingsSource([settings] { return settings; });
    // A held-back page may wait as long as a slow machine needs to show the
    // stored library; the transfer must not give up on it first.
    DownloadSettings downloads;
    downloads.lowSpeedSeconds = 600;
    setDownloadSettingsSource([downloads] { return downloads; });
    dataFolder = boost::filesystem::temp_directory_path() /
                 boost::filesystem::unique_path("tulk-account-%%%%-%%%%-%%%%");
    ScriptedBrowser::Script script;
    script.email = kAccount;
    script.password = service.config().password;
    browser = boost::make_shared<ScriptedBrowser>(script);
    makeApp();
  }

  void TearDown() override {
    stop();
    // A request the client gave up on may still be in a handler, which
    // uses the service: it ends before the service goes.
    server.stop();
    EditJournal::forgetAllForTests();
    IApp::setInstance(boost::shared_ptr<IApp>());
    setGoogleMusicSettingsSource(GoogleMusicSettingsSource());
    setWallClockSource(WallClockSource());
    setDownloadSettingsSource(DownloadSettingsSource());
    service.releasePages();
    boost::system::error_code ignored;
    boost::filesystem::remove_all(dataFolder, ignored);
  }

  // A new application object (as at a restart) keeping the keychain.
  void makeApp() {
    boost::shared_ptr<FakeKeychain> keychain = app ? app->fakeKeychain() : nullptr;
    app = FakeApp::install();
    if (keychain) app->setKeychain(keychain);
    app->setDataDirectory(dataFolder.string());
    app->setWebWindowFactory(browser->factory());
  }

  void start() {
    manager = SessionManager::create(app);
    googlePlay = GooglePlayService::create(manager);
    googlePlay->setPatience(patience);
    stateToken = googlePlay->stateSignal().connect(
        [this](GooglePlayService::State state) {
          boost::lock_guard<boost::mutex> lock(statesMutex);
          states.push_back(state);
        },
        Base::defaultExecutor());
  }

  // Drops the service and its session as the end of the process would, and
  // waits until the store is closed. The document going is not enough: the
  // thread that lets go of it last (one of its own tasks, a request that
  // ends late) closes the database only afterwards, and until then a new
  // start finds it held. The end of the process also closes its windows: a
  // sign-in page that a request's renewal opened and nobody completes would
  // otherwise keep that request, its session and the store forever (closed
  // each time round, as the page may show only while this waits).
  void stop() {
    boost::weak_ptr<Base::Document> document;
    std::string openStore;
    if (boost::shared_ptr<GooglePlaySessionImpl> const last =
            googlePlay ? googlePlay->session() : nullptr) {
      document = last->document();
      if (last->document()->isOpen()) openStore = last->storePath();
    }
    stateToken.reset();
    googlePlay.reset();
    manager.reset();
    runUntil([&] {
      browser->closeVisibleWindows();
      return document.expired() && (openStore.empty() || storeOpens(openStore));
    });
  }

  // Whether another opener may open the store now (it is opened and closed
  // again at once).
  static bool storeOpens(std::string const& path) {
    boost::shared_ptr<Base::PersistentStore> const store = Base::PersistentStore::create(path);
    if (!store->open()) return false;
    store->close();
    return true;
  }

  // As a new process would: the journals of edits are read from the
  // stores again.
  void restart() {
    stop();
    EditJournal::forgetAllForTests();
    makeApp();
    {
      boost::lock_guard<boost::mutex> lock(statesMutex);
      states.clear();
    }
    start();
  }

  bool runUntil(boost::function<bool()> const& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    return Base::MainQueue::runUntil(done, timeout);
  }

  std::vector<int> stateLog() {
    boost::lock_guard<boost::mutex> lock(statesMutex);
    return std::vector<int>(states.begin(), states.end());
  }

  boost::shared_ptr<GooglePlaySessionImpl> session() { return googlePlay->session(); }

  std::size_t librarySize() {
    boost::shared_ptr<GooglePlaySessionImpl> current = session();
    if (!current || !current->libraryPlaylist()) return 0;
    return current->libraryPlaylist()->songArray()->count();
  }

  bool idle() {
    boost::shared_ptr<GooglePlaySessionImpl> current = session();
    return current && !current->busy().value();
  }

  std::vector<std::string> playlistNames() {
    std::vector<std::string> names;
    if (boost::shared_ptr<GooglePlaySessionImpl> current = session())
      for (auto const& playlist : current->userPlaylists()) names.push_back(playlist->name());
    return names;
  }

  // The library records the store holds (read from the database).
  std::size_t storedLibrarySongs() {
    boost::shared_ptr<GooglePlaySessionImpl> current = session();
    if (!current) return 0;
    return current->document()
        ->fetch(songEntityDescription(), Base::DbPredicate("playlist", "all", 0),
                boost::weak_ptr<void const>())
        .size();
  }

  // The names of the playlist records the store holds (read from the
  // database), sorted.
  std::vector<std::string> storedPlaylistNames() {
    std::vector<std::string> names;
    boost::shared_ptr<GooglePlaySessionImpl> current = session();
    if (!current) return names;
    for (auto const& record : current->document()->fetch(
             playlistEntityDescription(), Base::DbPredicate(), boost::weak_ptr<void const>()))
      names.push_back(record->valueForKey("name").toString());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The patience of every service start() makes (the program's own unless
  // a test changes it before).
  GooglePlayService::Patience patience;
  Standin::Server server;
  Standin::MusicService service;
  boost::filesystem::path dataFolder;
  boost::shared_ptr<ScriptedBrowser> browser;
  boost::shared_ptr<FakeApp> app;
  boost::shared_ptr<SessionManager> manager;
  boost::shared_ptr<GooglePlayService> googlePlay;
  boost::shared_ptr<Base::SignalConnectionTokenBase> stateToken;
  boost::mutex statesMutex;
  std::vector<GooglePlayService::State> states;
};

// Plays one song, as the player bar shows it, until told that the account
// it belongs to is signed out.
class OneSongPlayer : public FakePlayer {
 public:
  void play(boost::shared_ptr<ISong> const& song) {
    boost::lock_guard<boost::mutex> lock(_mutex);
    _song = song;
  }
  boost::shared_ptr<ISong> playing() const {
    boost::lock_guard<boost::mutex> lock(_mutex);
    return _song;
  }
  void stopPlayingFrom(boost::shared_ptr<ISession> const& session) override {
    boost::lock_guard<boost::mutex> lock(_mutex);
    if (session && _song && _song->session() == session) _song.reset();
  }

 private:
  mutable boost::mutex _mutex;
  boost::shared_ptr<ISong> _song;
};

}  // namespace Tulk

#endif  // TULK_TESTS_GOOGLEPLAY_ACCOUNT_TEST_UTIL_H_
