#include "core/googleplay/google_play_service.h"

#include <algorithm>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/thread/condition_variable.hpp>
#include <gtest/gtest.h>
#include <leveldb/env.h>

#include "core/base/background_executor.h"
#include "core/base/default_executor.h"
#include "core/contracts/i_keychain.h"
#include "core/contracts/message_codes.h"
#include "core/googleplay/google_music_connection.h"
#include "core/googleplay/google_music_protocol.h"
#include "core/googleplay/google_music_settings.h"
#include "core/model/library_schema.h"
#include "core/store/persistent_store_leveldb.h"
#include "tests/googleplay/account_test_util.h"

namespace Tulk {
namespace {

std::string const kItem = "com.corvel.tulk.account.googlemusic-cookies";

class GooglePlayServiceTest : public AccountTest {
 protected:
  // A 3-page library of 5,000 songs, two playlists and a station.
  void SetUp() override {
    AccountTest::SetUp();
    service.setLibrary(Standin::MusicService::makeLibrary(5000), 1700);
    service.addPlaylist("pl-1", "Road", {"song-1", "song-2", "song-3"});
    service.addPlaylist("pl-2", "Evening", {"song-10", "song-10"});
    service.addStation("st-1", "Artist radio");
  }

  void signInFirstTime() {
    start();
    googlePlay->connect();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() &&
             librarySize() == 5000 && playlistNames().size() == 2;
    })) << librarySize();
  }

  // After a sign-in that follows another session: the new session shows
  // the library from its own open store, and the earlier session's store is
  // closed. Gives the earlier document while something still holds it.
  boost::shared_ptr<Base::Document> expectANewSessionOnItsOwnStore(
      boost::weak_ptr<Base::Document> const& firstDocument) {
    EXPECT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && session() &&
             session()->document() != firstDocument.lock() && idle() &&
             librarySize() == 5000 && playlistNames().size() == 2;
    })) << librarySize();
    if (session()) {
      EXPECT_TRUE(session()->document()->isOpen());
    } else {
      ADD_FAILURE() << "no session";
    }
    EXPECT_EQ(storedLibrarySongs(), 5000u);
    boost::shared_ptr<Base::Document> earlier = firstDocument.lock();
    EXPECT_TRUE(!earlier || !earlier->isOpen());
    return earlier;
  }
};

TEST_F(GooglePlayServiceTest, FirstSignInShowsTheLibraryAndStoresIt) {
  signInFirstTime();
  EXPECT_EQ(stateLog(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(browser->shownTitles(), std::vector<std::string>{"Authentication"});
  EXPECT_EQ(service.formSignIns(), 1);

  EXPECT_EQ(app->keychain()->userName(kItem), kAccount);
  std::string const cookies = app->keychain()->password(kItem);
  EXPECT_NE(cookies.find("\"SID\""), std::string::npos) << cookies;
  EXPECT_NE(cookies.find("standin-xt-token"), std::string::npos) << cookies;

  EXPECT_EQ(playlistNames(), (std::vector<std::string>{"Evening", "Road"}));
  std::vector<std::string> entryIds;
  for (auto const& playlist : session()->userPlaylists())
    if (playlist->name() == "Evening")
      for (SongEntry const& entry : playlist->songArray()->allEntries())
        entryIds.push_back(entry.entryId());
  EXPECT_EQ(entryIds.size(), 2u) << "the same song twice keeps both entries";
  EXPECT_EQ(manager->sessions().size(), 1u);

  // The stand-in's explore answer has two parts: an All Access account.
  std::vector<PlaylistCategory> categories = session()->categories();
  ASSERT_EQ(categories.size(), 4u);
  std::vector<std::string> all;
  for (auto const& playlist : categories[0].playlists()) all.push_back(playlist->id());
  EXPECT_EQ(all, (std::vector<std::string>{"free", "all"}));
  EXPECT_EQ(categories[2].name(), "Radio");

  EXPECT_TRUE(runUntil([&] { return storedLibrarySongs() == 5000; }));
  EXPECT_TRUE(boost::filesystem::is_directory(dataFolder / "googlemusic-ann@example.com.db"));
}

TEST_F(GooglePlayServiceTest, RestartShowsTheStoredLibraryBeforeTheServiceAnswers) {
  signInFirstTime();
  // The store writes in the background and drops what it has not written
  // when it closes: wait until it holds the playlists as well as the library.
  ASSERT_TRUE(runUntil([&] {
    return storedLibrarySongs() == 5000 &&
           storedPlaylistNames() == std::vector<std::string>{"Evening", "Road"};
  })) << storedLibrarySongs() << " songs, "
      << ::testing::PrintToString(storedPlaylistNames()) << " stored";
  int const windowsBefore = browser->windowsMade();

  service.holdBackPage(1);
  restart();
  googlePlay->restore();
  // Signed in and still loading (the service holds back the first page),
  // with the stored library shown.
  ASSERT_TRUE(runUntil([&] {
    return librarySize() == 5000 && playlistNames().size() == 2 && !idle();
  })) << librarySize() << " songs, " << playlistNames().size() << " playlists shown";
  EXPECT_EQ(browser->shownTitles().size(), 1u) << "no window at the restart";
  EXPECT_EQ(browser->windowsMade(), windowsBefore + 1) << "one hidden window";

  service.releasePages();
  ASSERT_TRUE(runUntil([&] { return idle(); }));
  EXPECT_EQ(librarySize(), 5000u);
  EXPECT_EQ(stateLog(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(service.formSignIns(), 1);
}

TEST_F(GooglePlayServiceTest, HourlyRenewalIsSilentAndARevokedSignInShowsTheWindow) {
  std::int64_t offset = 0;
  boost::mutex clockMutex;
  setWallClockSource([&] {
    boost::lock_guard<boost::mutex> lock(clockMutex);
    return std::int64_t(1800000000) * 1000000000 + offset;
  });
  auto advanceHours = [&](int hours) {
    boost::lock_guard<boost::mutex> lock(clockMutex);
    offset += std::int64_t(hours) * 3600 * 1000000000;
  };
  signInFirstTime();
  boost::shared_ptr<GoogleMusicConnection> connection = session()->protocol()->connection();
  int const loadsBefore = service.startPageLoads();

  advanceHours(2);
  session()->refresh();
  ASSERT_TRUE(runUntil([&] { return service.startPageLoads() == loadsBefore + 1 && idle(); }));
  EXPECT_EQ(connection->loginState(), 3);
  EXPECT_EQ(browser->shownTitles().size(), 1u) << "renewal shows no window";
  EXPECT_EQ(googlePlay->state(), GooglePlayService::Connected);

  // The service ended the sign-in: the renewal needs the user, who closes
  // the window; the sign-out then ends in state 0.
  ScriptedBrowser::Script script = browser->script();
  script.action = ScriptedBrowser::Close;
  browser->setScript(script);
  service.revokeSignIns();
  advanceHours(2);
  session()->refresh();
  ASSERT_TRUE(runUntil([&] { return browser->shownTitles().size() == 2; }));
  ASSERT_TRUE(runUntil([&] { return connection->loginState() == 0 && idle(); }));
  googlePlay->disconnect();
  EXPECT_EQ(googlePlay->state(), GooglePlayService::Disconnected);
  EXPECT_EQ(app->keychain()->userName(kItem), "");
  EXPECT_TRUE(manager->sessions().empty());
}

TEST_F(GooglePlayServiceTest, AFailedPageKeepsWhatWasShown) {
  signInFirstTime();
  ASSERT_TRUE(runUntil([&] { return storedLibrarySongs() == 5000; }));

  service.failPage(2, 500);
  service.setAnswer("loadplaylist", "not json");
  session()->refresh();
  ASSERT_TRUE(runUntil([&] {
    std::vector<std::string> calls = app->calls();
    return std::find(calls.begin(), calls.end(), "showMessage 1") != calls.end() && idle();
  }));
  EXPECT_EQ(librarySize(), 5000u);
  EXPECT_EQ(playlistNames(), (std::vector<std::string>{"Evening", "Road"}));
  EXPECT_EQ(storedLibrarySongs(), 5000u);

  // The next refresh that succeeds is complete again.
  service.failPage(2, 0);
  service.setAnswer("loadplaylist", "");
  session()->refresh();
  ASSERT_TRUE(runUntil([&] { return service.callsTo("loadplaylist").size() == 3 && idle(); }));
  EXPECT_EQ(librarySize(), 5000u);
}

// Tulk started while the service is away: killed (nothing listens at its
// address) or hung (it takes connections and answers nothing). The stored
// library of the account signed in last shows at once, the user is told
// that the service cannot be reached, no sign-in window asks for anything,
// and once the service is back the stored sign-in is used by itself.
TEST_F(GooglePlayServiceTest, AStartWithoutTheServiceShowsTheStoredLibraryAndSignsInOnceItIsBack) {
  GoogleMusicSettings const reachable = currentGoogleMusicSettings();
  GoogleMusicSettings gone = reachable;
  {
    Standin::Server ended(1);
    gone.serviceHost = ended.baseUrl();
    gone.signInPage = ended.url("/");
  }  // nothing listens there any more
  // Read by the connect's threads, which may outlive the test's body.
  struct SettingsNow {
    boost::mutex mutex;
    GoogleMusicSettings settings;
    // Each question whether the service answers reads the settings.
    int reads = 0;
  };
  boost::shared_ptr<SettingsNow> const now = boost::make_shared<SettingsNow>();
  now->settings = reachable;
  setGoogleMusicSettingsSource([now] {
    boost::lock_guard<boost::mutex> lock(now->mutex);
    ++now->reads;
    return now->settings;
  });
  auto settingsReads = [now] {
    boost::lock_guard<boost::mutex> lock(now->mutex);
    return now->reads;
  };
  auto useSettings = [now](GoogleMusicSettings const& settings) {
    boost::lock_guard<boost::mutex> lock(now->mutex);
    now->settings = settings;
  };
  Standin::Fault hang;
  hang.stallBeforeHeaders = true;

  struct Case {
    char const* what;
    std::function<void()> takeAway;
    std::function<void()> bringBack;
  } const cases[] = {
      {"killed", [&] { useSettings(gone); }, [&] { useSettings(reachable); }},
      {"hung", [&] { server.setFault("/", hang); },
       [&] {
         server.clearFault("/");
         server.releaseStalls();
       }},
  };

  signInFirstTime();
  ASSERT_TRUE(runUntil([&] {
    return storedLibrarySongs() == 5000 &&
           storedPlaylistNames() == std::vector<std::string>{"Evening", "Road"};
  }));
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t const titlesBefore = browser->shownTitles().size();
    int const windowsBefore = browser->windowsMade();
    c.takeAway();
    restart();
    GooglePlayService::Patience patience;
    patience.answerLimit = std::chrono::milliseconds(300);
    patience.retryAfter = std::chrono::milliseconds(200);
    googlePlay->setPatience(patience);
    googlePlay->restore();

    ASSERT_TRUE(runUntil([&] {
      return librarySize() == 5000 && playlistNames().size() == 2 &&
             app->sessionNoteShown(kServiceUnreachableMessage);
    })) << librarySize() << " songs, " << playlistNames().size() << " playlists shown";
    // Not only at the first note: the service is asked again, and asked
    // once more after that answer too went unanswered, and still no sign-in.
    int const readsAtNote = settingsReads();
    ASSERT_TRUE(runUntil([&] {
      return settingsReads() >= readsAtNote + 2 || browser->windowsMade() != windowsBefore;
    }));
    EXPECT_EQ(googlePlay->state(), GooglePlayService::Connecting) << "no Log In while it waits";
    EXPECT_EQ(browser->windowsMade(), windowsBefore) << "no sign-in while the service is away";
    EXPECT_EQ(manager->sessions().size(), 1u);

    c.bringBack();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() &&
             app->sessionNoteRemoved(kServiceUnreachableMessage);
    })) << googlePlay->state();
    EXPECT_EQ(librarySize(), 5000u);
    EXPECT_EQ(playlistNames(), (std::vector<std::string>{"Evening", "Road"}));
    EXPECT_EQ(browser->shownTitles().size(), titlesBefore) << "signed in with the stored sign-in";
    EXPECT_EQ(service.formSignIns(), 1);
  }
}

// A refresh whose playlist (and radio) requests fail ends with a word, not
// as if it had worked; the playlists shown stay.
TEST_F(GooglePlayServiceTest, ARefreshWithoutThePlaylistsSaysSo) {
  signInFirstTime();
  EXPECT_FALSE(app->sessionNoteShown(kRefreshIncompleteMessage));
  Standin::Fault failing;
  failing.failStatus = 503;
  server.setFault("/music/services/loadplaylist", failing);
  server.setFault("/music/services/radio/loadradio", failing);
  session()->refresh();
  ASSERT_TRUE(runUntil([&] { return app->sessionNoteShown(kRefreshIncompleteMessage) && idle(); }));
  EXPECT_EQ(playlistNames(), (std::vector<std::string>{"Evening", "Road"}));
  EXPECT_EQ(librarySize(), 5000u);
  EXPECT_FALSE(app->sessionNoteRemoved(kRefreshIncompleteMessage));

  // The next refresh that gets them takes the word back.
  server.clearFault("/music/services/loadplaylist");
  server.clearFault("/music/services/radio/loadradio");
  session()->refresh();
  ASSERT_TRUE(runUntil([&] { return app->sessionNoteRemoved(kRefreshIncompleteMessage) && idle(); }));
}

TEST_F(GooglePlayServiceTest, ClosingTheWindowEndsTheConnectInStateZero) {
  ScriptedBrowser::Script script = browser->script();
  script.action = ScriptedBrowser::Close;
  browser->setScript(script);
  start();
  googlePlay->connect();
  ASSERT_TRUE(runUntil([&] { return stateLog().size() == 3; }));
  EXPECT_EQ(stateLog(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(app->keychain()->userName(kItem), "");
  EXPECT_TRUE(manager->sessions().empty()) << "a failed session is removed";
}

TEST_F(GooglePlayServiceTest, ADisconnectDuringTheConnectWins) {
  ScriptedBrowser::Script script = browser->script();
  script.action = ScriptedBrowser::Wait;
  browser->setScript(script);
  start();
  googlePlay->connect();
  ASSERT_TRUE(runUntil([&] { return browser->shownTitles().size() == 1; }));
  boost::shared_ptr<GooglePlaySessionImpl> abandoned = session();
  googlePlay->connect();  // ignored while the first runs
  googlePlay->disconnect();
  EXPECT_TRUE(manager->sessions().empty());

  // The sign-in ends with the disconnect: the user finishing it in the
  // window, should it still be open, signs nothing in.
  script.action = ScriptedBrowser::SignIn;
  browser->setScript(script);
  browser->actInVisibleWindows();
  ASSERT_TRUE(runUntil([&] {
    // The connect task has set up the categories once the sign-in ended.
    return abandoned->categories()[3].playlists().size() == 4;
  }));
  // The follow-up of the sign-in has run (or been dropped) after this.
  abandoned->requestExecutor().addTaskAndWait([] {});
  runUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_NE(3, abandoned->protocol()->connection()->loginState());
  EXPECT_EQ(googlePlay->state(), GooglePlayService::Disconnected);
  EXPECT_EQ(app->keychain()->userName(kItem), "");
  EXPECT_FALSE(abandoned->document()->isOpen());
  EXPECT_TRUE(manager->sessions().empty());
  EXPECT_EQ(browser->windowsMade(), 1);
  EXPECT_EQ(stateLog(), (std::vector<int>{0, 1, 0}));
}

// Something that keeps part of the first session alive after it was
// taken away: a view still showing its lists, a task still running on its
// executor. The returned pointer holds it; releasing it lets go.
struct Holder {
  char const* what;
  boost::function<boost::shared_ptr<void const>(
      boost::shared_ptr<GooglePlaySessionImpl> const&)> hold;
};

std::vector<Holder> holdersOfTheFirstSession() {
  return {
      {"the session", [](boost::shared_ptr<GooglePlaySessionImpl> const& first) {
         return boost::shared_ptr<void const>(first);
       }},
      {"its library song list", [](boost::shared_ptr<GooglePlaySessionImpl> const& first) {
         return boost::shared_ptr<void const>(first->libraryPlaylist()->songArray());
       }},
      {"its document", [](boost::shared_ptr<GooglePlaySessionImpl> const& first) {
         return boost::shared_ptr<void const>(first->document());
       }},
      {"a task stuck on its request executor",
       [](boost::shared_ptr<GooglePlaySessionImpl> const& first) {
         auto gate = boost::make_shared<std::promise<void>>();
         std::shared_future<void> opened = gate->get_future().share();
         first->requestExecutor().addTask([first, opened] { opened.wait(); });
         return boost::shared_ptr<void const>(gate.get(), [gate](void const*) {
           gate->set_value();
         });
       }},
  };
}

// Signing in again, directly or after signing out, ends with the new
// session's store open and the library shown, whoever still holds the
// earlier session; the earlier store is closed with what it was given.
TEST_F(GooglePlayServiceTest, SigningInAgainOpensTheStoreWhateverHoldsTheEarlierSession) {
  start();
  for (bool const signOutFirst : {false, true}) {
    for (Holder const& holder : holdersOfTheFirstSession()) {
      SCOPED_TRACE(std::string(holder.what) + (signOutFirst ? ", signed out first" : ""));
      googlePlay->connect();
      ASSERT_TRUE(runUntil([&] {
        return googlePlay->state() == GooglePlayService::Connected && idle() &&
               librarySize() == 5000 && playlistNames().size() == 2;
      }));
      boost::shared_ptr<GooglePlaySessionImpl> first = session();
      boost::weak_ptr<Base::Document> firstDocument = first->document();
      boost::shared_ptr<void const> held = holder.hold(first);
      first.reset();

      if (signOutFirst) googlePlay->disconnect();
      googlePlay->connect();
      expectANewSessionOnItsOwnStore(firstDocument);
      EXPECT_EQ(manager->sessions().size(), 1u);

      held.reset();
      googlePlay->disconnect();
    }
  }
}

// A sign-out while a request of the session waits for a service that does
// not answer: the next sign-in opens the store and shows the library at
// once, while the request still holds the earlier session.
TEST_F(GooglePlayServiceTest, ASignOutWhileARequestHangsLetsTheNextSignInOpenTheStore) {
  signInFirstTime();
  std::string const hungPath = "/music/services/loadplaylist";
  Standin::Fault hang;
  hang.stallBeforeHeaders = true;
  hang.count = 1;
  server.setFault(hungPath, hang);
  std::size_t const asked = server.requestsTo(hungPath).size();
  boost::weak_ptr<Base::Document> const firstDocument = session()->document();
  session()->refresh();
  ASSERT_TRUE(runUntil([&] { return server.requestsTo(hungPath).size() == asked + 1; }));

  googlePlay->disconnect();
  googlePlay->connect();
  EXPECT_TRUE(expectANewSessionOnItsOwnStore(firstDocument))
      << "the hung request holds the earlier session";
  server.releaseStalls();
}

TEST_F(GooglePlayServiceTest, StoredCookiesTooDeepToParseAskTheUserAgain) {
  start();
  app->keychain()->save(kItem, kAccount,
                        std::string(2000, '[') + std::string(2000, ']'));
  googlePlay->restore();
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && idle() &&
           librarySize() == 5000;
  }));
  EXPECT_EQ(browser->shownTitles(), std::vector<std::string>{"Authentication"});
  EXPECT_NE(app->keychain()->password(kItem).find("standin-xt-token"), std::string::npos);
}

// The stores' files as usual, except that once held back, the next
// database to close keeps its lock until the main thread has asked for it
// in vain: a close that ends only a while after its document has gone, as
// on a busy machine, where the thread that let go of the document last is
// still closing the database while the application ends and starts again.
// Whoever else asks for the lock meanwhile finds it held.
class LateUnlockEnv : public leveldb::EnvWrapper {
 public:
  // Lives as long as the process: a database keeps its environment until
  // it closes, which may be after a test has ended.
  static LateUnlockEnv& instance() {
    static LateUnlockEnv* const env = new LateUnlockEnv;
    return *env;
  }

  void holdBackTheNextUnlock() {
    boost::lock_guard<boost::mutex> lock(_mutex);
    _holdBack = true;
    _askedInVain = false;
  }

  leveldb::Status LockFile(std::string const& name, leveldb::FileLock** lock) override {
    leveldb::Status const status = target()->LockFile(name, lock);
    if (!status.ok() && Base::MainQueue::isMainThread()) {
      boost::lock_guard<boost::mutex> guard(_mutex);
      _askedInVain = true;
      _asked.notify_all();
    }
    return status;
  }

  leveldb::Status UnlockFile(leveldb::FileLock* lock) override {
    {
      boost::unique_lock<boost::mutex> guard(_mutex);
      if (_holdBack) {
        _holdBack = false;
        // Bounded only so that a store that nobody reopens cannot hang the
        // test binary.
        _asked.wait_for(guard, boost::chrono::seconds(120), [this] { return _askedInVain; });
      }
    }
    return target()->UnlockFile(lock);
  }

 private:
  LateUnlockEnv() : leveldb::EnvWrapper(leveldb::Env::Default()) {}

  boost::mutex _mutex;
  boost::condition_variable _asked;
  bool _holdBack = false;
  bool _askedInVain = false;
};

struct LateUnlockEnvInstalled {
  LateUnlockEnvInstalled() {
    Base::PersistentStoreLeveldb::setEnvForTesting(&LateUnlockEnv::instance());
  }
  ~LateUnlockEnvInstalled() { Base::PersistentStoreLeveldb::setEnvForTesting(nullptr); }
};

// The last session's document let go of by another thread while the
// application ends: that thread closes the database after the document has
// gone, and the next start must still find its store and show the library.
TEST_F(GooglePlayServiceTest, TheNextStartOpensTheStoreThatAnotherThreadClosesLate) {
  LateUnlockEnvInstalled const lateUnlock;
  signInFirstTime();
  ASSERT_TRUE(runUntil([&] {
    return storedLibrarySongs() == 5000 &&
           storedPlaylistNames() == std::vector<std::string>{"Evening", "Road"};
  }));

  struct Held {
    boost::shared_ptr<Base::Document> document;
  };
  boost::shared_ptr<Held> const held = boost::make_shared<Held>();
  held->document = session()->document();
  auto gate = boost::make_shared<std::promise<void>>();
  std::shared_future<void> const opened = gate->get_future().share();
  Base::BackgroundExecutor::instance().addTask([held, opened] {
    opened.wait();
    held->document.reset();
  });
  LateUnlockEnv::instance().holdBackTheNextUnlock();
  // Runs on the main thread while the end of the application waits for the
  // document to go.
  Base::MainExecutor::instance().addTask([gate] { gate->set_value(); });
  service.holdBackPage(1);
  restart();
  googlePlay->restore();
  // The stored library, before the service has answered.
  ASSERT_TRUE(runUntil([&] {
    return librarySize() == 5000 && playlistNames().size() == 2 && !idle();
  })) << librarySize() << " songs, " << playlistNames().size() << " playlists shown";
  service.releasePages();
  ASSERT_TRUE(runUntil([&] { return idle(); }));
  EXPECT_TRUE(session()->document()->isOpen());
  EXPECT_EQ(librarySize(), 5000u);
  stop();
}

TEST(StoreFileNameTest, AccountNamesStayInsideTheDataFolder) {
  struct Case {
    std::string account;
    std::string file;
  } const cases[] = {
      {"ann@example.com", "googlemusic-ann@example.com.db"},
      {"first.last+tag@mail-host.org", "googlemusic-first.last+tag@mail-host.org.db"},
      {"../../etc", "googlemusic-..%2F..%2Fetc.db"},
      {"/abs/path", "googlemusic-%2Fabs%2Fpath.db"},
      {"a b%c", "googlemusic-a%20b%25c.db"},
      {"", "googlemusic-.db"},
  };
  for (Case const& c : cases) {
    std::string const file = GooglePlaySessionImpl::storeFileName(c.account);
    EXPECT_EQ(file, c.file) << c.account;
    EXPECT_EQ(file.find('/'), std::string::npos) << c.account;
  }
}

}  // namespace
}  // namespace Tulk
