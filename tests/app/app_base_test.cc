/*
 * Starts the whole application object inside the test process and checks how it signs in, picks
 * playlists and categories, plays, remembers switches and chooses its hosts. A test hands settings
 * to start(), which writes them to a scratch file, builds a TestApp over it, installs it as the
 * process-wide instance and initializes it; the service factory set in SetUp then supplies a
 * SignInService. Results arrive from background threads and through the main queue, so tests must
 * run that queue with runUntil or runPending before they look. The instance, the service factory,
 * the settings sources and the UI bridge are process-wide, so they are put back before the next
 * test.
 */
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <chrono>
#include <string>
#include <thread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include "core/contracts/i_keychain.h"
#include "core/app/i_local_library.h"
#include "core/app/preferences_panel.h"
#include "core/app/service_manager.h"
#include "core/base/background_executor.h"
#include "core/base/executor.h"
#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/googleplay/google_music_settings.h"
#include "core/linux/linux_app.h"
#include "core/linux/playback_ui_bridge.h"
#include "core/linux/secret_service_keychain.h"
#include "core/linux/settings_file_preferences.h"
#include "core/model/basic_playlist.h"
#include "core/model/i_playlist.h"
#include "core/model/session_manager.h"
#include "core/model/sorted_song_array.h"
#include "core/playback/capture_worker.h"
#include "core/contracts/downloads.h"
#include "core/model/i_player.h"
#include "core/playback/download_settings.h"
#include "core/playback/player_base.h"
#include "tests/linux/test_helpers.h"
#include "standin/standin_server.h"
#include "tests/support/fake_keychain.h"
#include "tests/support/account_library.h"
#include "tests/support/fake_session.h"

namespace Tulk {
namespace {

using std::chrono::milliseconds;

// Signs in as the music service does: with the cookie stored in the
// keychain, in the background, against the host the settings name.
class SignInService : public IService {
 public:
  SignInService(boost::shared_ptr<IKeychain> const& keychain, std::string const& item)
      : _keychain(keychain), _item(item) {}
  std::string name() const override { return "Google Music"; }
  // Without a stored cookie this returns at once: the state stays as it was and done() stays true,
  // so TearDown has nothing to wait for.
  void restore() override {
    std::string const cookie = _keychain->password(_item);
    if (cookie.empty()) return;
    setState(Connecting);
    // The task gets a bare pointer and does not keep the service alive; whoever owns the service
    // must wait for done() before letting it go.
    SignInService* self = this;
    // Cleared before the task is queued. Cleared later, a fast task could set it first and done()
    // would then stay false for good.
    _done = false;
    Base::BackgroundExecutor::instance().addTask([self, cookie] {
      // The host is read when the task runs, not when restore() is called, so the settings must
      // still be in force by then.
      boost::shared_ptr<IDownloader> const request = createDownloader(
          currentGoogleMusicSettings().serviceHost + "/music/listen",
          {{"Cookie", cookie}}, "GET", "");
      // Blocks the background thread until the answer is in; only then does hasFailed() tell the
      // outcome.
      request->waitFinished();
      // The state is set before the done flag. The other way round, TearDown could see done() and
      // drop the service while setState still uses it.
      self->setState(request->hasFailed() ? Disconnected : Connected);
      self->_done = true;
    });
  }
  // Nothing to do here: the sign-in under test goes through restore() alone.
  void connect() override {}
  void disconnect() override {}
  // The background task uses this object: tests wait for it before it goes.
  bool done() const { return _done; }

 private:
  boost::shared_ptr<IKeychain> _keychain;
  std::string _item;
  // Starts true because a service that never queued a task has nothing pending. Atomic, since the
  // background task writes it while the main thread polls it.
  std::atomic<bool> _done{true};
};

// The Linux application object over a scratch settings file and the
// capture output; release() breaks the app <-> session manager cycle that
// the process-long object keeps.
class TestApp : public LinuxApp {
 public:
  TestApp(boost::shared_ptr<SettingsFilePreferences> const& preferences,
          boost::shared_ptr<IKeychain> const& keychain)
      : LinuxApp(preferences, keychain, [] {
          // Each call makes a new worker that takes the sound as fast as it comes, so no audio
          // device is needed.
          return boost::shared_ptr<IPlaybackWorker>(
              new CaptureWorker(CaptureWorker::kAsFastAsPossible, std::string(), false));
        }) {}
  boost::shared_ptr<ILocalLibrary> localLibrary() override { return library; }
  // Null unless the fixture sets it, which it does before initialize(); null stands for an app
  // without a local library.
  boost::shared_ptr<ILocalLibrary> library;

  // The app drops its own references while the fixture still holds the app itself. Afterwards the
  // player, session manager and service manager are gone from it, so queued work has to be
  // finished first.
  void release() {
    library.reset();
    _serviceManager.reset();
    _preferencesPanel.reset();
    _sessionManager.reset();
    _player.reset();
  }
};

// Gives each test its own settings file, keychain item and sign-in service. The _preferences and
// _library members outlast a single app, which is what lets one test run the program several times
// in a row.
class AppBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The private keyring of scripts/with-test-services.sh when it runs;
    // elsewhere the in-memory double, so the developer's keyring is never
    // touched.
    if (std::getenv("TULK_TEST_SCRATCH")) {
      _keychain.reset(new SecretServiceKeychain());
    } else {
      _keychain.reset(new FakeKeychain());
    }
    // The test's name and the process id keep tests and parallel runs that share a keyring from
    // reading each other's cookie.
    _item = std::string("com.corvel.tulk.account.googlemusic-cookies.test.") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." +
            std::to_string(::getpid());
    // Process ids are reused, so an entry left by a run that ended early could otherwise count as
    // a stored sign-in.
    _keychain->forget(_item);
    _settingsPath = _folder.file("settings.json");
    boost::shared_ptr<IKeychain> const keychain = _keychain;
    std::string const item = _item;
    // The factory writes through this pointer into the fixture, so it must not outlive the
    // fixture; TearDown replaces it with an empty one.
    boost::shared_ptr<SignInService>* made = &_service;
    ServiceManager::setGooglePlayServiceFactory(
        [keychain, item, made](boost::shared_ptr<SessionManager> const&) {
          // The fixture keeps the concrete type beside the IService it returns, because done() is
          // not part of what the app sees.
          made->reset(new SignInService(keychain, item));
          return boost::shared_ptr<IService>(*made);
        });
  }

  // The order matters: first the sign-in task and the app's queue finish, then the main queue is
  // emptied, and only then is the app taken apart. Released earlier, the app could lose its parts
  // under work that still uses them.
  void TearDown() override {
    if (_service) {
      boost::shared_ptr<SignInService> const service = _service;
      // Waits by running the main queue rather than by blocking, so work posted there meanwhile
      // goes on. The limit of 30 seconds keeps a stuck request from hanging the program.
      Base::MainQueue::runUntil([service] { return service->done(); }, milliseconds(30000));
    }
    if (_app) {
      // The grouped playlists recalculate on the app's queue: let them
      // finish before the process may end.
      boost::shared_ptr<std::atomic<bool>> const drained =
          boost::make_shared<std::atomic<bool>>(false);
      // The flag lives on the heap and is shared with the task, so a task that runs only after the
      // wait has timed out still writes to valid memory.
      _app->perform([drained] { *drained = true; });
      Base::MainQueue::runUntil([drained] { return drained->load(); }, milliseconds(30000));
    }
    Base::MainQueue::runPending();
    if (_app) _app->release();
    _app.reset();
    _service.reset();
    // The global instance is a further owner of the app; without this the object would live on
    // into the next test.
    IApp::setInstance(boost::shared_ptr<IApp>());
    ServiceManager::setGooglePlayServiceFactory(ServiceManager::ServiceFactory());
    _keychain->forget(_item);
  }

  // A run of the program: a new application object over the same settings
  // file and keychain, installed and started.
  void start(Json::Value const& stored = Json::Value(Json::objectValue)) {
    // A restart reads what the last run wrote, as the program's end flushes.
    if (_preferences) _preferences->flush();
    // Has to come after the flush above, since the new object takes its values from the same file.
    boost::shared_ptr<SettingsFilePreferences> const preferences(
        new SettingsFilePreferences(_settingsPath));
    _preferences = preferences;
    // Given values replace those from the file, and keys not given keep what an earlier run
    // stored. An empty object changes nothing.
    for (auto const& key : stored.getMemberNames()) preferences->setValueForKey(key, stored[key]);
    _app.reset(new TestApp(preferences, _keychain));
    // The library and the global instance are both in place before initialize(), because creating
    // a session may ask for either: LocalLibrary::createSession() uses IApp::instance().
    _app->library = _library;
    IApp::setInstance(_app);
    _app->initialize();
  }
  // The library is remembered in the fixture, so a later plain start() uses it too.
  void startWith(boost::shared_ptr<ILocalLibrary> const& library) {
    _library = library;
    start();
  }

  boost::shared_ptr<ILocalLibrary> _library;
  boost::shared_ptr<SettingsFilePreferences> _preferences;

  Testing::ScratchFolder _folder;
  std::string _settingsPath;
  boost::shared_ptr<IKeychain> _keychain;
  std::string _item;
  boost::shared_ptr<SignInService> _service;
  boost::shared_ptr<TestApp> _app;
};

TEST_F(AppBaseTest, StartsWithoutSignInOnTheLibraryAndTheDefaultCategory) {
  Json::Value stored;
  // Assigning a key turns the null value into an object, which getMemberNames() in start() needs.
  stored["shuffle"] = 1;
  start(stored);
  EXPECT_TRUE(_app->player()->shuffle().value());
  ASSERT_TRUE(_app->sessionManager());
  EXPECT_EQ(_app->currentPlaylist(), _app->sessionManager()->libraryPlaylist());
  EXPECT_EQ(_app->currentPlaylist()->name(), "My Library");
  PlaylistCategory const selected = _app->selectedCategory();
  EXPECT_EQ(selected.type(), PlaylistCategory::Library);
  EXPECT_EQ(selected.name(), "All");
  EXPECT_TRUE(selected.isDefault());
  ASSERT_TRUE(_app->serviceManager()->googlePlayService());
  // The service exists even without a sign-in: with no cookie in the keychain restore() returns
  // early and the state never leaves Disconnected.
  EXPECT_EQ(_app->serviceManager()->googlePlayService()->state(), IService::Disconnected);
  ASSERT_TRUE(_app->preferencesPanel());
  EXPECT_EQ(_app->preferencesPanel()->preferenceGroups()[0].preferences[0].getter(), 0);
}

TEST_F(AppBaseTest, StoredSignInConnectsInTheBackground) {
  Standin::Server server;
  server.route("GET", "/music/listen",
               [](httplib::Request const& request, httplib::Response& response) {
                 // A wrong or absent cookie gets 403, which counts as a failed download. Reaching
                 // Connected therefore shows that the keychain's cookie was sent.
                 response.status = request.get_header_value("Cookie") == "SID=abc" ? 200 : 403;
                 response.set_content("ok", "text/plain");
               });
  // Saved before start(), since the service reads the keychain once, when it is restored.
  _keychain->save(_item, "someone@example.com", "SID=abc");
  Json::Value stored;
  stored["GoogleMusicServiceHost"] = server.baseUrl();
  start(stored);
  boost::shared_ptr<IService> const service = _app->serviceManager()->googlePlayService();
  EXPECT_TRUE(Base::MainQueue::runUntil(
      [service] { return service->state() == IService::Connected; }, milliseconds(30000)));
  // The server logs each request, so a repeated sign-in would show here as 2.
  EXPECT_EQ(server.requestsTo("/music/listen").size(), 1u);
}

TEST_F(AppBaseTest, CategoryChangeThatDropsTheCurrentPlaylistFallsBackToTheLibrary) {
  start();
  boost::shared_ptr<FakeSession> const session =
      FakeSession::create(_app);
  useAccountLayout(session, "acct");
  _app->sessionManager()->addSession(session);
  // Lets work queued by addSession finish, so that the merged categories are there to be searched.
  Base::MainQueue::runPending();
  boost::shared_ptr<IPlaylist> mix;
  for (PlaylistCategory const& category : _app->sessionManager()->categories()) {
    if (category.type() == PlaylistCategory::UserPlaylists) mix = category.playlists().at(0);
  }
  ASSERT_TRUE(mix);
  // With false the playlist becomes current without being played.
  _app->setCurrentPlaylist(mix, false);
  _app->selectCategory(PlaylistCategory::UserPlaylists);
  ASSERT_EQ(_app->selectedCategory().type(), PlaylistCategory::UserPlaylists);

  // A change that keeps it: it stays current, the category is re-published.
  session->fireCategoriesChanged();
  // The condition never holds, so this simply runs the main queue for 100 ms, time enough for an
  // unwanted fallback to show.
  Base::MainQueue::runUntil([] { return false; }, milliseconds(100));
  EXPECT_EQ(_app->currentPlaylist(), mix);
  EXPECT_EQ(_app->selectedCategory().type(), PlaylistCategory::UserPlaylists);

  std::vector<PlaylistCategory> without = session->categories();
  without.erase(std::remove_if(without.begin(), without.end(),
                               [](PlaylistCategory const& category) {
                                 return category.type() == PlaylistCategory::UserPlaylists;
                               }),
                without.end());
  // The new list is in place before the signal fires, so whoever reads the categories in answer
  // finds the user playlists gone.
  session->setCategories(without);
  session->fireCategoriesChanged();
  boost::shared_ptr<IPlaylist> const library = _app->sessionManager()->libraryPlaylist();
  boost::shared_ptr<TestApp> const app = _app;
  EXPECT_TRUE(Base::MainQueue::runUntil(
      [app, library] { return app->currentPlaylist() == library; }, milliseconds(10000)));
  _app->sessionManager()->removeSession(session);
}

TEST_F(AppBaseTest, SelectingACategory) {
  start();
  // A type that no category has changes nothing.
  _app->selectCategory(PlaylistCategory::UserPlaylists);
  EXPECT_EQ(_app->selectedCategory().type(), PlaylistCategory::Library);
  boost::shared_ptr<FakeSession> const session = FakeSession::create(_app);
  useAccountLayout(session, "acct");
  _app->sessionManager()->addSession(session);
  Base::MainQueue::runPending();
  _app->selectCategory(PlaylistCategory::UserPlaylists);
  EXPECT_EQ(_app->selectedCategory().type(), PlaylistCategory::UserPlaylists);
  EXPECT_EQ(_app->selectedCategory().playlists().size(), 1u);

  // From another thread the selection is made on the main thread, where the
  // categories are merged.
  boost::shared_ptr<TestApp> const app = _app;
  // The join only ends the calling thread. The selection itself is still to be made on the main
  // queue, which the wait below runs.
  std::thread([app] { app->selectCategory(PlaylistCategory::Library); }).join();
  EXPECT_TRUE(Base::MainQueue::runUntil(
      [app] { return app->selectedCategory().type() == PlaylistCategory::Library; },
      milliseconds(10000)));
  _app->sessionManager()->removeSession(session);
}

TEST_F(AppBaseTest, SearchingByAttributeFiltersTheSearchPlaylistAndMakesItCurrent) {
  Base::initGlobalLocale();
  start();
  boost::shared_ptr<FakeSession> const session = FakeSession::create(_app);
  boost::shared_ptr<SortedSongArray> const songs = useAccountLayout(session, "acct");
  songs->addEntries({SongEntry(sessionSong(session, "s1", {{"artist", "Nina Blue"}}), "e1"),
                     SongEntry(sessionSong(session, "s2", {{"artist", "Other"}}), "e2")});
  _app->sessionManager()->addSession(session);
  Base::MainQueue::runPending();
  // The current playlist is read right after this call without running the queue, so the switch to
  // the search playlist has to be immediate.
  _app->searchByAttribute(songs->entryAt(0), "artist");
  boost::shared_ptr<IPlaylist> const search = _app->currentPlaylist();
  ASSERT_TRUE(search);
  EXPECT_EQ(search, _app->sessionManager()->searchPlaylist());
  EXPECT_EQ(_app->defaultSortDescriptors(), SortedSongArray::sortDescriptorsForKey("", true));
  _app->sessionManager()->removeSession(session);
}

// Prepares a playlist that is still empty when it is chosen, with the entry it will get later, to
// test how the app retries until there is something to play.
class PlayFirstTest : public AppBaseTest {
 protected:
  void SetUp() override {
    AppBaseTest::SetUp();
    Base::initGlobalLocale();
    start();
    _session = FakeSession::create(_app);
    _songs = boost::make_shared<SortedSongArray>();
    // The playlist shares _songs, so entries added to that array later appear in the list.
    _list = boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(_session), "Station",
                                              "station", _songs);
    _entry = SongEntry(sessionSong(_session, "s1", {{"title", "First"}}), "e1");
  }
  void TearDown() override {
    // Joined first: the thread writes to _fillTime in this fixture, and destroying a thread that
    // is still joinable ends the program.
    if (_filler.joinable()) _filler.join();
    // Has to precede the base TearDown, which releases the player.
    _app->player()->playPause();
    AppBaseTest::TearDown();
  }

  // Fills the list one second from now, on another thread; fillTime is then
  // when it filled.
  void fillLater() {
    boost::shared_ptr<SortedSongArray> const songs = _songs;
    SongEntry const entry = _entry;
    std::atomic<long long>* fillTime = &_fillTime;
    _filler = std::thread([songs, entry, fillTime] {
      std::this_thread::sleep_for(milliseconds(1000));
      songs->addEntries({entry});
      *fillTime = std::chrono::steady_clock::now().time_since_epoch().count();
    });
  }

  boost::shared_ptr<FakeSession> _session;
  boost::shared_ptr<SortedSongArray> _songs;
  boost::shared_ptr<IPlaylist> _list;
  SongEntry _entry;
  std::thread _filler;
  // Zero means not filled yet; otherwise the steady clock's tick count, comparable with the one
  // taken when the song starts.
  std::atomic<long long> _fillTime{0};
};

TEST_F(PlayFirstTest, StartsTheFirstEntrySoonAfterTheListFills) {
  // The player may give up on the song at once (the double has no sound for
  // it), so its start is caught as it is announced.
  boost::shared_ptr<std::atomic<long long>> const playedAt =
      boost::make_shared<std::atomic<long long>>(0);
  SongEntry const entry = _entry;
  boost::shared_ptr<Base::SignalConnectionTokenBase> const token =
      _app->player()->playedSong().connect(
          [playedAt, entry](SongEntry const& played) {
            // Other entries are passed over and only the first start is kept, so a repeated
            // announcement cannot move the time.
            if (played == entry && *playedAt == 0) {
              *playedAt = std::chrono::steady_clock::now().time_since_epoch().count();
            }
          },
          Base::defaultExecutor());
  fillLater();
  // The list is still empty here, as the filler sleeps for a second, so the first attempt to play
  // finds nothing.
  _app->setCurrentPlaylist(_list, true);
  ASSERT_TRUE(Base::MainQueue::runUntil([playedAt] { return *playedAt != 0; },
                                        milliseconds(30000)));
  ASSERT_NE(_fillTime.load(), 0);
  // Measured from the fill, not from the choice of the playlist. Filled at 1000 ms and started at
  // 1200 ms gives 200 ms and passes; started at 1600 ms gives 600 ms and fails.
  EXPECT_LT(std::chrono::steady_clock::duration(*playedAt - _fillTime.load()),
            milliseconds(500));
}

// The timeline is: chosen at 0 ms, switched away at about 500 ms, filled at about 1000 ms, watched
// until about 2000 ms. A retry that survived the switch would find the entry in that last second
// and play it.
TEST_F(PlayFirstTest, SwitchingPlaylistsEndsTheRetriesWithoutPlaying) {
  boost::shared_ptr<std::atomic<int>> const starts = boost::make_shared<std::atomic<int>>(0);
  boost::shared_ptr<Base::SignalConnectionTokenBase> const token =
      _app->player()->playedSong().connect(
          [starts](SongEntry const& played) {
            // The signal can also carry an invalid entry, meaning no song, which is not a start.
            if (played.valid()) ++*starts;
          },
          Base::defaultExecutor());
  fillLater();
  _app->setCurrentPlaylist(_list, true);
  Base::MainQueue::runUntil([] { return false; }, milliseconds(500));
  _app->setCurrentPlaylist(_app->sessionManager()->libraryPlaylist(), false);
  // After the join the list is certainly filled, so the wait that follows covers a time when a
  // retry would succeed.
  _filler.join();
  // Long enough for several retries, had they gone on.
  Base::MainQueue::runUntil([] { return false; }, milliseconds(1000));
  EXPECT_EQ(*starts, 0);
}

// Makes a new fake session on each call, tied to the app installed at that moment.
class LocalLibrary : public ILocalLibrary {
 public:
  boost::shared_ptr<ISession> createSession() override {
    return FakeSession::create(IApp::instance());
  }
};

TEST_F(AppBaseTest, SwitchedOffServiceStaysOffAcrossARestart) {
  boost::shared_ptr<ILocalLibrary> const library(new LocalLibrary());
  startWith(library);
  std::vector<boost::shared_ptr<IService>> services = _app->serviceManager()->services();
  // The local library's service comes first and the sign-in service second; the checks below rely
  // on that order.
  ASSERT_EQ(services.size(), 2u);
  EXPECT_EQ(services[0]->state(), IService::Connected);
  EXPECT_EQ(_app->sessionManager()->sessions().size(), 1u);
  // Switched off through the preferences model, as a settings window would.
  Preference const local = _app->preferencesPanel()->preferenceGroups()[0].preferences[0];
  EXPECT_EQ(local.title, "Local Music");
  // Zero switches the service off. The session has to be gone by the next line, with no queue run
  // in between.
  local.setter(0);
  EXPECT_TRUE(_app->sessionManager()->sessions().empty());

  Base::MainQueue::runPending();
  // The old app is released and uninstalled before the next one is built, so the two runs share
  // only the library and the settings file. The switch can have survived only through that file.
  _app->release();
  IApp::setInstance(boost::shared_ptr<IApp>());
  startWith(library);
  services = _app->serviceManager()->services();
  ASSERT_EQ(services.size(), 2u);
  EXPECT_EQ(services[0]->state(), IService::Disconnected);
  EXPECT_TRUE(_app->sessionManager()->sessions().empty());
  EXPECT_TRUE(_app->preferences().boolForKey("LocalMusicDisabled"));
}

// Records what the platform bridge hands the Last.fm controller.
class ListeningBridge : public IPlaybackUiBridge {
 public:
  // Volume plays no part in what is recorded.
  void setVolumeSlider(float) override {}
  void playTimePassed(float seconds) override {
    std::lock_guard<std::mutex> lock(_mutex);
    _listened += seconds;
    ++_reports;
  }
  float listened() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _listened;
  }
  int reports() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _reports;
  }

 private:
  std::mutex _mutex;
  float _listened = 0.0f;
  int _reports = 0;
};

TEST_F(AppBaseTest, ThePlayersListeningTimeReachesTheLastFmController) {
  boost::shared_ptr<ListeningBridge> const bridge(new ListeningBridge);
  PlaybackUiBridge::install(bridge);
  start();
  // The test reports positions itself, through a call it makes on PlayerBase rather than on the
  // player interface.
  boost::shared_ptr<PlayerBase> const player =
      boost::dynamic_pointer_cast<PlayerBase>(_app->player());
  ASSERT_TRUE(player);
  // Two position reports 0.2 s apart, as the controller sends them while a
  // song plays: the time that passed is listened time.
  player->elapsedChanged(0.0f);
  std::this_thread::sleep_for(milliseconds(200));
  player->elapsedChanged(1.0f);
  // The bridge is process-wide, so it is taken out again; the local pointer keeps the recorded
  // totals readable.
  PlaybackUiBridge::install(boost::shared_ptr<IPlaybackUiBridge>());
  // Two position reports give one stretch of time: the first only marks its start.
  EXPECT_EQ(bridge->reports(), 1);
  // The lower limit leaves room for rounding below 0.2 s, the upper one for a sleep that runs long
  // on a busy machine.
  EXPECT_GE(bridge->listened(), 0.19f);
  EXPECT_LE(bridge->listened(), 1.0f);
}

TEST_F(AppBaseTest, TheServicesHostIsPolledAndTheMusicHostMovesTheSignIn) {
  struct Case {
    char const* name;
    char const* serviceHost;
    char const* musicHost;
    char const* reachabilityHost;
    std::string polled;
    std::string signInPage;
  } const cases[] = {
      {"defaults", nullptr, nullptr, nullptr, "play.google.com", "https://play.google.com"},
      {"stand-in", "http://127.0.0.1:4567", "127.0.0.1:4567", nullptr, "127.0.0.1",
       "http://127.0.0.1:4567"},
      {"own poll host", "https://music.example", nullptr, "probe.example", "probe.example",
       "https://play.google.com"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value stored(Json::objectValue);
    // An empty text counts as not set.
    stored["GoogleMusicServiceHost"] = c.serviceHost ? c.serviceHost : "";
    stored["GoogleMusicHost"] = c.musicHost ? c.musicHost : "";
    stored["ReachabilityHost"] = c.reachabilityHost ? c.reachabilityHost : "";
    // The first case has no app yet; later ones take the previous app down before start() replaces
    // it.
    if (_app) {
      _app->release();
      IApp::setInstance(boost::shared_ptr<IApp>());
    }
    start(stored);
    EXPECT_EQ(currentDownloadSettings().reachabilityHost, c.polled);
    EXPECT_EQ(currentGoogleMusicSettings().signInPage, c.signInPage);
  }
  // Both sources are process-wide and would otherwise go on serving this test's hosts.
  setDownloadSettingsSource(DownloadSettingsSource());
  setGoogleMusicSettingsSource(GoogleMusicSettingsSource());
}

TEST_F(AppBaseTest, AServiceHostThatCannotBeReachedStopsTheNextSong) {
  Json::Value stored(Json::objectValue);
  // The top-level domain invalid is reserved and never resolves, so the host is unreachable on any
  // network.
  stored["GoogleMusicServiceHost"] = "https://music.invalid";
  start(stored);
  // Waited for before anything plays, so that next() below meets a host already known to be gone.
  EXPECT_TRUE(Base::MainQueue::runUntil([] { return !isReachable(); }, milliseconds(10000)));
  // The player finds the host gone and stops instead of asking for more.
  Base::initGlobalLocale();
  boost::shared_ptr<FakeSession> const session = FakeSession::create(_app);
  std::vector<SongEntry> entries;
  for (std::string const id : {"a", "b"})
    entries.push_back(SongEntry(sessionSong(session, id, {{"title", id}}), "e" + id));
  boost::shared_ptr<SortedSongArray> const songs = boost::make_shared<SortedSongArray>();
  songs->addEntries(entries);
  boost::shared_ptr<IPlaylist> const list =
      boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(session), "l", "l", songs);
  // There is a second entry to move on to, so the stop after next() is not just the end of the
  // list.
  _app->player()->playEntry(list, entries[0]);
  _app->player()->next();
  // An invalid last entry means that no song is current.
  EXPECT_FALSE(_app->player()->playedSong().lastValue().valid());
  EXPECT_FALSE(_app->player()->playing().lastValue());
  // Without the application's settings nothing is polled: later tests of
  // this program must not find the host gone.
  setDownloadSettingsSource(DownloadSettingsSource());
  setGoogleMusicSettingsSource(GoogleMusicSettingsSource());
  // The state recovers only with a later update, so the test waits for it instead of leaving the
  // host marked as gone.
  EXPECT_TRUE(Base::MainQueue::runUntil([] { return isReachable(); }, milliseconds(10000)));
}

}  // namespace
}  // namespace Tulk
