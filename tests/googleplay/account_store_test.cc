// Two accounts on one computer: a start from the stored sign-in of one,
// which the service no longer takes, completed on the sign-in page with the
// other's address. The session ends as the account signed in, on that
// account's store; the first account's store keeps its own library and its
// waiting edits, which go out only under its own sign-in.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/contracts/message_codes.h"
#include "core/contracts/web_cookie.h"
#include "core/googleplay/google_music_connection.h"
#include "core/googleplay/google_music_protocol.h"
#include "core/googleplay/wall_clock.h"
#include "core/model/account_name.h"
#include "core/model/modifiable_song.h"
#include "core/store/document.h"
#include "tests/googleplay/account_test_util.h"

namespace Tulk {
namespace {

char const* const kOtherAccount = "other@example.com";
std::string const kItem = "com.corvel.tulk.account.googlemusic-cookies";

class AccountStoreTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    service.setLibrary(Standin::MusicService::makeLibrary(6), 100);
  }

  // The next start finds the stored sign-in ended and the user types this
  // address on the sign-in page.
  void restartTyping(std::string const& email) {
    service.revokeSignIns();
    ScriptedBrowser::Script script = browser->script();
    script.email = email;
    browser->setScript(script);
    restart();
    googlePlay->restore();
  }

  bool signedInAs(std::string const& account) {
    return googlePlay->state() == GooglePlayService::Connected && idle() &&
           app->keychain()->userName(kItem) == account &&
           session()->storePath() == storePathOf(account);
  }

  std::string storePathOf(std::string const& account) {
    return (dataFolder / GooglePlaySessionImpl::storeFileName(account)).string();
  }

  int serviceRating(std::string const& songId) {
    for (auto const& song : service.library())
      if (song.id == songId) return song.rating;
    return -2;
  }

  bool called(std::string const& line) {
    std::vector<std::string> const calls = app->calls();
    return std::find(calls.begin(), calls.end(), line) != calls.end();
  }

  // Signed in as the first account, with an edit of it that the service
  // has not taken waiting in its store (song-4 rated 1; 0 at the service).
  void signInLeavingAnEditWaiting(std::string const& typed) {
    ScriptedBrowser::Script script = browser->script();
    script.email = typed;
    browser->setScript(script);
    start();
    googlePlay->connect();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() && librarySize() == 6;
    }));
    Standin::Fault refusing;
    refusing.failStatus = 503;
    server.setFault(kEditsPath, refusing);
    session()->modifySongs({"song-4"}, {}, {{"rating", 1}});
    ASSERT_TRUE(runUntil([&] { return app->sessionNoteShown(kSongEditsWaitingMessage); }));
    Base::Document::flushAllDocuments();
    ASSERT_TRUE(runUntil([&] { return storedLibrarySongs() == 6; }));
  }

  std::string const kEditsPath = "/music/services/modifyentries";
};

TEST_F(AccountStoreTest, ASignInAsAnotherAccountOpensItsOwnStoreAndLeavesTheFirstOnesEdits) {
  start();
  googlePlay->connect();
  ASSERT_TRUE(runUntil([&] { return signedInAs(kAccount) && librarySize() == 6; }));
  // An edit of the first account that the service does not take: it waits
  // in that account's store.
  std::string const editsPath = "/music/services/modifyentries";
  Standin::Fault refusing;
  refusing.failStatus = 503;
  server.setFault(editsPath, refusing);
  // Rated 0 by the service so far.
  session()->modifySongs({"song-4"}, {}, {{"rating", 1}});
  ASSERT_TRUE(runUntil([&] { return app->sessionNoteShown(kSongEditsWaitingMessage); }));
  Base::Document::flushAllDocuments();
  ASSERT_TRUE(runUntil([&] { return storedLibrarySongs() == 6; }));

  // The other account has a library of its own.
  service.setLibrary(Standin::MusicService::makeLibrary(8), 100);
  restartTyping(kOtherAccount);
  server.clearFault(editsPath);
  ASSERT_TRUE(runUntil([&] { return signedInAs(kOtherAccount) && librarySize() == 8; }))
      << "keychain: " << app->keychain()->userName(kItem) << ", store "
      << (session() ? session()->storePath() : std::string("none"));
  EXPECT_TRUE(session()->document()->isOpen());
  EXPECT_TRUE(runUntil([&] { return storedLibrarySongs() == 8; }));
  EXPECT_TRUE(boost::filesystem::is_directory(storePathOf(kOtherAccount)));
  EXPECT_EQ(0, serviceRating("song-4")) << "the first account's edit sent under the other's";

  // The first account again: its store shows its own six songs before the
  // service answers, and its edit goes out now, under its own sign-in.
  service.holdBackPage(1);
  restartTyping(kAccount);
  ASSERT_TRUE(runUntil([&] {
    return session() && session()->storePath() == storePathOf(kAccount) && librarySize() == 6 &&
           serviceRating("song-4") == 1;
  })) << librarySize() << " songs shown, rating " << serviceRating("song-4");
  service.releasePages();
  ASSERT_TRUE(runUntil([&] { return signedInAs(kAccount) && librarySize() == 8; }));
}

// A store that cannot be opened (another program holds it) keeps nothing
// over a quit: an edit the service does not take waits in memory only, and
// the note says that it is lost at a quit rather than kept.
TEST_F(AccountStoreTest, EditsWithoutAStoreAreNotToldAsKeptOverAQuit) {
  boost::filesystem::create_directories(dataFolder);
  boost::shared_ptr<Base::PersistentStore> const holder =
      Base::PersistentStore::create(storePathOf(kAccount));
  ASSERT_TRUE(holder->open());
  start();
  googlePlay->connect();
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && idle() &&
           called("showMessage " + std::to_string(kStoreHeldMessage));
  }));
  std::string const editsPath = "/music/services/modifyentries";
  Standin::Fault refusing;
  refusing.failStatus = 503;
  server.setFault(editsPath, refusing);
  // A catalogue song found by a search can be rated without a library.
  session()->modifySongs({"song-4"}, {}, {{"rating", 1}});
  ASSERT_TRUE(runUntil([&] {
    return app->lastSessionNote(kSongEditsWaitingMessage).find("lost if Tulk quits") !=
           std::string::npos;
  }));
  EXPECT_EQ(std::string::npos,
            app->lastSessionNote(kSongEditsWaitingMessage).find("also when Tulk quits"));

  // As told: after a quit the edit is gone.
  Base::Document::flushAllDocuments();
  stop();
  holder->close();
  server.clearFault(editsPath);
  restart();
  googlePlay->restore();
  ASSERT_TRUE(runUntil([&] { return signedInAs(kAccount) && librarySize() == 6; }));
  EXPECT_EQ(0, serviceRating("song-4"));
}

// The renewal of a sign-in that the service ended, completed on the page as
// another account, renews nothing: the session stays the first account's,
// on its store, and its requests do not go out with the other's cookies.
TEST_F(AccountStoreTest, ARenewalCompletedAsAnotherAccountIsNotTaken) {
  std::int64_t offset = 0;
  boost::mutex clockMutex;
  setWallClockSource([&] {
    boost::lock_guard<boost::mutex> lock(clockMutex);
    return std::int64_t(1800000000) * 1000000000 + offset;
  });
  start();
  googlePlay->connect();
  ASSERT_TRUE(runUntil([&] { return signedInAs(kAccount) && librarySize() == 6; }));
  boost::shared_ptr<GoogleMusicConnection> const connection =
      session()->protocol()->connection();
  std::string const cookiesBefore = writeCookieDocument(connection->cookies());

  service.revokeSignIns();
  ScriptedBrowser::Script script = browser->script();
  script.email = kOtherAccount;
  browser->setScript(script);
  {
    boost::lock_guard<boost::mutex> lock(clockMutex);
    offset += std::int64_t(2) * 3600 * 1000000000;
  }
  session()->refresh();
  ASSERT_TRUE(runUntil([&] { return browser->shownTitles().size() == 2 && idle(); }));
  EXPECT_EQ(kAccount, connection->userName());
  EXPECT_EQ(0, connection->loginState());
  EXPECT_EQ(cookiesBefore, writeCookieDocument(connection->cookies()));
  EXPECT_EQ(storePathOf(kAccount), session()->storePath());
  EXPECT_EQ(kAccount, app->keychain()->userName(kItem));
  EXPECT_FALSE(boost::filesystem::exists(storePathOf(kOtherAccount)));
}

// A quit while a request's renewal waits on the sign-in page (the service
// ended the sign-in under a refresh): the page goes with the program, and
// the next start opens the account's store and signs in.
TEST_F(AccountStoreTest, AQuitWhileARenewalWaitsOnItsPageLeavesTheStoreToTheNextStart) {
  start();
  googlePlay->connect();
  ASSERT_TRUE(runUntil([&] { return signedInAs(kAccount) && librarySize() == 6; }));
  std::size_t const pagesShown = browser->shownTitles().size();
  service.revokeSignIns();
  ScriptedBrowser::Script script = browser->script();
  script.action = ScriptedBrowser::Wait;
  browser->setScript(script);
  session()->refresh();
  ASSERT_TRUE(runUntil([&] { return browser->shownTitles().size() > pagesShown; }));

  restart();
  script.action = ScriptedBrowser::SignIn;
  browser->setScript(script);
  googlePlay->restore();
  ASSERT_TRUE(runUntil([&] { return signedInAs(kAccount) && librarySize() == 6; }));
  EXPECT_TRUE(session()->document()->isOpen());
}

// A sign-out while an edit's request waits for its renewal on the sign-in
// page (the service ended the sign-in): the renewal ends with the
// session, whether or not anyone closes that page, the store closes, and
// the next sign-in opens it and sends the edit.
TEST_F(AccountStoreTest, ASignOutEndsTheRenewalWaitingOnItsPage) {
  service.addPlaylist("pl-ann", "Ann's", {"song-0"});
  start();
  googlePlay->connect();
  ASSERT_TRUE(runUntil([&] {
    return signedInAs(kAccount) && librarySize() == 6 && playlistNames().size() == 1;
  }));
  std::size_t const pagesShown = browser->shownTitles().size();
  service.revokeSignIns();
  ScriptedBrowser::Script script = browser->script();
  script.action = ScriptedBrowser::Wait;
  browser->setScript(script);
  session()->userPlaylists().front()->setName("Ann's Evening");
  ASSERT_TRUE(runUntil([&] { return browser->shownTitles().size() > pagesShown; }));

  googlePlay->disconnect();
  ASSERT_TRUE(runUntil([&] { return googlePlay->state() == GooglePlayService::Disconnected; }));
  script.action = ScriptedBrowser::SignIn;
  browser->setScript(script);
  googlePlay->connect();
  ASSERT_TRUE(runUntil([&] { return signedInAs(kAccount) && librarySize() == 6; }));
  EXPECT_TRUE(session()->document()->isOpen());
  ASSERT_TRUE(runUntil([&] { return session()->journal()->empty(); }));
  ASSERT_EQ(1u, service.playlists().size());
  EXPECT_EQ("Ann's Evening", service.playlists().front().name);
}

// The first account's objects, held (as the player bar, the sidebar and the
// song table hold them) across a start from its stored sign-in that the
// user completes on the page as another account: edited afterwards, they
// send nothing under the other account's sign-in, and its song no longer
// plays.
TEST_F(AccountStoreTest, TheFirstAccountsObjectsSendNothingAsTheAccountSignedInAfterThem) {
  service.separateAccount(kOtherAccount);
  service.chooseAccount(kOtherAccount);
  std::vector<Standin::ServiceSong> tracks = Standin::MusicService::makeLibrary(8);
  for (Standin::ServiceSong& song : tracks) song.id = "track-" + song.id.substr(5);
  service.setLibrary(tracks, 100);
  service.addPlaylist("pl-other", "Other", {"track-0"});
  service.chooseAccount(kAccount);
  service.addPlaylist("pl-ann", "Ann's", {"song-0", "song-1"});
  start();
  googlePlay->connect();
  ASSERT_TRUE(runUntil([&] {
    return signedInAs(kAccount) && librarySize() == 6 && playlistNames().size() == 1;
  }));
  Base::Document::flushAllDocuments();
  ASSERT_TRUE(runUntil([&] {
    return storedLibrarySongs() == 6 && storedPlaylistNames() == std::vector<std::string>{"Ann's"};
  }));

  // The stored sign-in no longer works; the page waits for the user.
  service.revokeSignIns();
  ScriptedBrowser::Script script = browser->script();
  script.action = ScriptedBrowser::Wait;
  script.email = kOtherAccount;
  browser->setScript(script);
  restart();
  boost::shared_ptr<OneSongPlayer> const player = boost::make_shared<OneSongPlayer>();
  app->setPlayer(player);
  googlePlay->restore();
  ASSERT_TRUE(runUntil([&] {
    return browser->shownTitles().size() == 2 && librarySize() == 6 &&
           playlistNames() == std::vector<std::string>{"Ann's"};
  })) << browser->shownTitles().size() << " windows shown, " << librarySize() << " songs, "
      << testing::PrintToString(playlistNames());
  boost::shared_ptr<GooglePlaySessionImpl> heldSession = session();
  boost::shared_ptr<ModifiableSong> heldSong;
  for (SongEntry const& entry : heldSession->libraryPlaylist()->songArray()->allEntries())
    if (entry.song() && entry.song()->id() == "song-4")
      heldSong = boost::dynamic_pointer_cast<ModifiableSong>(entry.song());
  ASSERT_TRUE(heldSong);
  boost::shared_ptr<IPlaylist> heldPlaylist = heldSession->userPlaylists().front();
  player->play(heldSong);

  script.action = ScriptedBrowser::SignIn;
  browser->setScript(script);
  browser->actInVisibleWindows();
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && idle() &&
           session()->userName() == kOtherAccount && librarySize() == 8 &&
           playlistNames() == std::vector<std::string>{"Other"};
  }));
  EXPECT_FALSE(player->playing()) << "the first account's song plays on";

  heldSong->setUint("rating", 5);
  heldSong->save();
  heldPlaylist->setName("Ann's Evening");
  // An edit of the account signed in goes out after anything recorded
  // before it into its journal.
  session()->modifySongs({"track-3"}, {}, {{"rating", 5}});
  ASSERT_TRUE(runUntil([&] {
    for (auto const& song : service.library(kOtherAccount))
      if (song.id == "track-3") return song.rating == 5 && session()->journal()->empty() && idle();
    return false;
  }));
  heldSession->requestExecutor().addTaskAndWait([] {});
  session()->requestExecutor().addTaskAndWait([] {});
  for (Standin::ServiceCall const& call : service.calls()) {
    if (!sameAccount(call.account, kOtherAccount)) continue;
    std::string const named = Json::FastWriter().write(call.params);
    EXPECT_EQ(std::string::npos, named.find("\"song-")) << call.method << ": " << named;
    EXPECT_EQ(std::string::npos, named.find("\"pl-ann\"")) << call.method << ": " << named;
  }
  EXPECT_EQ(std::vector<std::string>{"Other"}, storedPlaylistNames());
  heldPlaylist.reset();
  heldSong.reset();
  heldSession.reset();
}

// An address typed in another letter case is the same account: the store
// it was first written under is used, whatever the case typed later, and
// the edits waiting in it go out.
struct TypedCase {
  char const* first;
  char const* later;
  // Where the address is typed again.
  enum Way { Restart, AfterSignOut, HourlyRenewal } way;
};

void PrintTo(TypedCase const& typed, std::ostream* out) {
  static char const* const ways[] = {"restart", "after a sign-out", "hourly renewal"};
  *out << typed.first << " then " << typed.later << " (" << ways[typed.way] << ")";
}

class AccountCaseTest : public AccountStoreTest, public ::testing::WithParamInterface<TypedCase> {
 protected:
  void SetUp() override {
    AccountStoreTest::SetUp();
    setWallClockSource([this] {
      boost::lock_guard<boost::mutex> lock(clockMutex);
      return std::int64_t(1800000000) * 1000000000 + clockOffset;
    });
  }

  boost::mutex clockMutex;
  std::int64_t clockOffset = 0;
};

TEST_P(AccountCaseTest, OneStoreAndOneJournalWhateverTheCaseTyped) {
  TypedCase const typed = GetParam();
  signInLeavingAnEditWaiting(typed.first);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(boost::filesystem::is_directory(storePathOf(typed.first)));
  if (typed.way == TypedCase::Restart) {
    server.clearFault(kEditsPath);
    restartTyping(typed.later);
  } else if (typed.way == TypedCase::HourlyRenewal) {
    // The hour is over and the service has ended the sign-in: the next
    // request renews it on the page.
    server.clearFault(kEditsPath);
    service.revokeSignIns();
    ScriptedBrowser::Script script = browser->script();
    script.email = typed.later;
    browser->setScript(script);
    {
      boost::lock_guard<boost::mutex> lock(clockMutex);
      clockOffset += std::int64_t(2) * 3600 * 1000000000;
    }
    session()->refresh();
  } else {
    googlePlay->disconnect();
    ASSERT_TRUE(runUntil([&] { return googlePlay->state() == GooglePlayService::Disconnected; }));
    server.clearFault(kEditsPath);
    ScriptedBrowser::Script script = browser->script();
    script.email = typed.later;
    browser->setScript(script);
    googlePlay->connect();
  }
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && idle() && librarySize() == 6 &&
           serviceRating("song-4") == 1;
  })) << "store " << (session() ? session()->storePath() : std::string("none")) << ", rating "
      << serviceRating("song-4");
  EXPECT_EQ(storePathOf(typed.first), session()->storePath());
  EXPECT_EQ(3, session()->protocol()->connection()->loginState());
  EXPECT_FALSE(boost::filesystem::exists(storePathOf(typed.later)));
  EXPECT_TRUE(session()->journal()->empty());
  EXPECT_EQ(6u, storedLibrarySongs());
}

INSTANTIATE_TEST_SUITE_P(
    Typed, AccountCaseTest,
    ::testing::Values(TypedCase{"ann@example.com", "Ann@Example.com", TypedCase::Restart},
                      TypedCase{"ann@example.com", "ANN@example.COM", TypedCase::AfterSignOut},
                      TypedCase{"Ann@Example.com", "ann@example.com", TypedCase::Restart},
                      TypedCase{"ann@example.com", "Ann@Example.com", TypedCase::HourlyRenewal}));

// Earlier versions named the store's folder as the address was typed, so
// one account may have two folders whose names differ only in letter case,
// each with edits waiting. Every spelling opens the same one, which takes
// the other's edits: each goes out once, and neither folder keeps one.
struct TwoFolders {
  char const* typed;
  // Signed out, then in again typing the address as the other folder's.
  char const* thenTyped;
};

void PrintTo(TwoFolders const& two, std::ostream* out) {
  *out << two.typed;
  if (two.thenTyped) *out << " then " << two.thenTyped;
}

class AccountTwoFoldersTest : public AccountStoreTest,
                              public ::testing::WithParamInterface<TwoFolders> {
 protected:
  int callsNaming(std::string const& songId) {
    int count = 0;
    for (Standin::ServiceCall const& call : service.callsTo("modifyentries"))
      count += Json::FastWriter().write(call.params).find("\"" + songId + "\"") != std::string::npos;
    return count;
  }

  // What the folder's journal holds: its entries and older per-song records.
  static std::size_t waitingIn(std::string const& path) {
    boost::shared_ptr<Base::Document> const store = Base::Document::create(
        Base::ManagedObjectModel({EditJournal::entity(), EditJournal::legacySongEditEntity()}));
    store->open(path);
    EXPECT_TRUE(store->isOpen()) << path;
    std::size_t const count =
        store->fetch(EditJournal::entity(), Base::DbPredicate(), boost::weak_ptr<void const>())
            .size() +
        store
            ->fetch(EditJournal::legacySongEditEntity(), Base::DbPredicate(),
                    boost::weak_ptr<void const>())
            .size();
    store->close();
    return count;
  }

  bool settled() {
    return googlePlay->state() == GooglePlayService::Connected && idle() && librarySize() == 6 &&
           session()->journal()->empty();
  }
};

TEST_P(AccountTwoFoldersTest, TheWaitingEditsOfBothGoOutOnce) {
  TwoFolders const two = GetParam();
  std::string const lower = "ann@example.com", upper = "Ann@Example.com";
  // song-4 rated 1 waits in the folder of the address in lower case.
  signInLeavingAnEditWaiting(lower);
  if (HasFatalFailure()) return;
  stop();
  // The other folder as an earlier version left it: an entry (song-2
  // rated 1) and an older per-song record (song-3 rated 1).
  {
    boost::shared_ptr<Base::Document> const store = Base::Document::create(
        Base::ManagedObjectModel({EditJournal::entity(), EditJournal::legacySongEditEntity()}));
    store->open(storePathOf(upper));
    ASSERT_TRUE(store->isOpen());
    boost::shared_ptr<EditJournal> const earlier = EditJournal::unattached();
    earlier->attach(store);
    earlier->append(JournalEntry::songFields({"song-2"}, {}, {{"rating", 1}}));
    Base::AttributeValues legacy;
    legacy.emplace("id", Base::AttributeValue("song-3"));
    store->insert(EditJournal::legacySongEditEntity(), legacy, boost::weak_ptr<void const>())
        ->setValueForKey("fields", Base::AttributeValue("{\"numbers\":{\"rating\":1}}"));
    store->flush();
    store->close();
  }
  ASSERT_EQ(1u, waitingIn(storePathOf(lower)));
  ASSERT_EQ(2u, waitingIn(storePathOf(upper)));
  std::map<std::string, int> const before{
      {"song-2", callsNaming("song-2")}, {"song-3", callsNaming("song-3")},
      {"song-4", callsNaming("song-4")}};

  server.clearFault(kEditsPath);
  restartTyping(two.typed);
  ASSERT_TRUE(runUntil([&] { return settled(); }))
      << (session() ? session()->journal()->size() : 0) << " edits waiting";
  if (two.thenTyped) {
    googlePlay->disconnect();
    ASSERT_TRUE(runUntil([&] { return googlePlay->state() == GooglePlayService::Disconnected; }));
    ScriptedBrowser::Script script = browser->script();
    script.email = two.thenTyped;
    browser->setScript(script);
    googlePlay->connect();
    ASSERT_TRUE(runUntil([&] { return settled(); }));
  }
  // A start after all that sends nothing again.
  Base::Document::flushAllDocuments();
  restart();
  googlePlay->restore();
  ASSERT_TRUE(runUntil([&] { return settled(); }));
  for (auto const& song : before) {
    EXPECT_EQ(1, serviceRating(song.first)) << song.first;
    EXPECT_EQ(song.second + 1, callsNaming(song.first)) << song.first;
  }
  stop();
  EXPECT_EQ(0u, waitingIn(storePathOf(lower)));
  EXPECT_EQ(0u, waitingIn(storePathOf(upper)));
}

INSTANTIATE_TEST_SUITE_P(Typed, AccountTwoFoldersTest,
                         ::testing::Values(TwoFolders{"ann@example.com", nullptr},
                                           TwoFolders{"Ann@Example.com", nullptr},
                                           TwoFolders{"ann@example.com", "Ann@Example.com"},
                                           TwoFolders{"Ann@Example.com", "ann@example.com"}));

}  // namespace
}  // namespace Tulk
