// Two accounts on one computer: a start from the stored sign-in of one,
// which the service no longer takes, completed on the sign-in page with the
// other's address. The session ends as the account signed in, on that
// account's store; the first account's store keeps its own library and its
// waiting edits, which go out only under its own sign-in.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/contracts/message_codes.h"
#include "core/contracts/web_cookie.h"
#include "core/googleplay/google_music_connection.h"
#include "core/googleplay/google_music_protocol.h"
#include "core/googleplay/wall_clock.h"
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
           called("showMessage " + std::to_string(kStoreUnavailableMessage));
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

}  // namespace
}  // namespace Tulk
