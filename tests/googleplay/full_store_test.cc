// The account's store on a disk that fills while the service is away: the
// window says at once that the store cannot be written and that the
// waiting edits are kept only until Tulk quits; once there is room again
// they are written (the store opened anew, so no write lands behind the
// one cut short) and the notes say so; after a restart every edit shown
// reaches the service once, songs added included.

#include "tests/googleplay/outage_test_util.h"
#include "tests/support/limited_space_env.h"

namespace Tulk {
namespace {

class FullStoreTest : public EditsWithoutServiceTest {
 protected:
  LimitedSpaceEnv disk;
};

TEST_F(FullStoreTest, EditsMadeOnAFullDiskAreSaidUnkeptThenKeptAndReachTheServiceOnce) {
  std::string const edit = "/music/services/editplaylist";
  std::string const modify = "/music/services/modifyentries";
  begin(Outage::Gone);
  // Room for part of a record only: the store's log is cut in the middle.
  disk.leaveRoom(20);
  editSongs();
  playlistWithId("pl-mix")->setName("Mix Evening");
  ASSERT_TRUE(runUntil([&] {
    std::map<int, std::string> shown = notes();
    return shown.count(kStoreWritesRefusedNote) == 1 &&
           shown[kSongEditsWaitingMessage].find("lost if Tulk quits") != std::string::npos;
  })) << testing::PrintToString(notes());
  EXPECT_FALSE(session()->journal()->isKept());
  EXPECT_EQ(3u, session()->journal()->size());

  disk.giveRoomBack();
  ASSERT_TRUE(runUntil([&] {
    std::map<int, std::string> shown = notes();
    return shown.count(kStoreWritesRefusedNote) == 0 &&
           shown[kSongEditsWaitingMessage].find("also when Tulk quits") != std::string::npos;
  })) << testing::PrintToString(notes());
  EXPECT_TRUE(session()->journal()->isKept());
  // An edit after the room came back lands on the new log.
  playlistWithId("pl-short")->setName("Short Evening");

  // Ended without a flush, as a killed process is.
  restart();
  end(Outage::Gone);
  googlePlay->restore();
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && idle() && librarySize() == 6 &&
           session()->journal()->empty();
  }));
  EXPECT_TRUE(serviceHoldsSongEdits());
  EXPECT_EQ((std::vector<std::string>{"Mix Evening", "Short Evening"}), namesOf(serviceLists()));
  EXPECT_EQ((std::vector<std::string>{"Mix Evening", "Short Evening"}), namesOf(sessionLists()));
  EXPECT_EQ(2u, server.requestsTo(edit).size());
  EXPECT_EQ(2u, server.requestsTo(modify).size());
  EXPECT_EQ(0u, notes().count(kEditsNotTakenNote)) << notes()[kEditsNotTakenNote];
}

// Songs added during a start without the service, the disk full by the
// time the service answers: the add does not leave while the store cannot
// hold that it went (a quit would leave it looking unsent, and the next
// start would add the songs again); the window shows it, said to wait.
// Once the store takes writes again, before a quit or only at the next
// start, it reaches the service once.
TEST_F(FullStoreTest, SongsAddedWaitWhileTheStoreCannotHoldThatTheyWentAndArriveOnce) {
  struct Case {
    char const* what;
    bool quitWhileFull;
  } const cases[] = {
      {"room back at the next start", true},
      {"room back before a quit", false},
  };
  std::string const add = "/music/services/addtoplaylist";
  std::string const fetch = "/music/services/loadalltracks";
  auto shortList = [](std::vector<ListView> const& views) {
    for (ListView const& view : views)
      if (view.name == "Short") return view;
    return ListView();
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Base::Document::flushAllDocuments();
    restart();
    begin(Outage::Gone);
    googlePlay->restore();
    ASSERT_TRUE(runUntil([&] {
      return session() && librarySize() == 6 && playlistWithId("pl-short") &&
             notes().count(kServiceUnreachableMessage) == 1;
    }));
    std::size_t const sent = server.requestsTo(add).size();
    ListView added = shortList(serviceLists());
    added.songIds.push_back("song-5");
    playlistWithId("pl-short")->addSongs({librarySong("song-5")});
    ASSERT_TRUE(runUntil([&] { return session()->journal()->size() == 1; }));
    ASSERT_TRUE(session()->journal()->isKept());
    disk.leaveRoom(0);
    // The sign-in's refresh sends what waits before it fetches the library.
    std::size_t const fetches = server.requestsTo(fetch).size();
    end(Outage::Gone);
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() &&
             server.requestsTo(fetch).size() > fetches &&
             notes().count(kStoreWritesRefusedNote) == 1;
    }));
    EXPECT_EQ(sent, server.requestsTo(add).size()) << "sent while its mark could not be stored";
    EXPECT_EQ(1u, session()->journal()->size());
    EXPECT_NE(std::string::npos, notes()[kSongEditsWaitingMessage].find("lost if Tulk quits"))
        << notes()[kSongEditsWaitingMessage];
    EXPECT_TRUE(runUntil([&] { return shortList(sessionLists()) == added; }))
        << shortList(sessionLists());

    if (c.quitWhileFull) {
      // The quit on the full disk; the store is let go before there is
      // room again (no other opener could open it before).
      Base::Document::flushAllDocuments();
      std::string const path = session()->storePath();
      boost::weak_ptr<Base::Document> const store = session()->document();
      stateToken.reset();
      googlePlay.reset();
      manager.reset();
      ASSERT_TRUE(runUntil([&] { return store.expired(); }));
      disk.giveRoomBack();
      ASSERT_TRUE(runUntil([&] { return storeOpens(path); }));
      restart();
      googlePlay->restore();
    } else {
      disk.giveRoomBack();
    }
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() &&
             session()->journal()->empty() && server.requestsTo(add).size() > sent;
    }));
    session()->refresh();
    ASSERT_TRUE(runUntil([&] { return idle() && shortList(sessionLists()) == added; }))
        << shortList(sessionLists());
    EXPECT_EQ(added, shortList(serviceLists()));
    EXPECT_EQ(sent + 1, server.requestsTo(add).size());
    EXPECT_EQ(0u, notes().count(kEditsNotTakenNote)) << notes()[kEditsNotTakenNote];
  }
}

// A start on a disk already full, with the service away: the stored
// library cannot be shown, and the window says why (not that another
// program holds the store); once there is room it shows without a restart,
// and the service back, the sign-in goes on from there.
TEST_F(FullStoreTest, AStartOnAFullDiskSaysSoAndShowsTheStoredLibraryOnceThereIsRoom) {
  auto const shown = [&](int code) { return called("showMessage " + std::to_string(code)); };
  Base::Document::flushAllDocuments();
  ASSERT_TRUE(runUntil([&] { return storedLibrarySongs() == 6; }));
  begin(Outage::Gone);
  restart();
  disk.leaveRoom(0);
  googlePlay->restore();
  ASSERT_TRUE(runUntil([&] { return shown(kStoreDiskFullMessage); }));
  EXPECT_EQ(0u, librarySize());
  EXPECT_FALSE(shown(kStoreUnavailableMessage));

  disk.giveRoomBack();
  ASSERT_TRUE(runUntil([&] {
    return shown(kStoreOpenedMessage) && librarySize() == 6 && sessionLists().size() == 2;
  })) << librarySize() << " songs";
  EXPECT_NE(GooglePlayService::Connected, googlePlay->state());
  end(Outage::Gone);
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && idle() && librarySize() == 6 &&
           sessionLists() == serviceLists();
  }));
}

}  // namespace
}  // namespace Tulk
