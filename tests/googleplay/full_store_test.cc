// The account's store on a disk that fills while the service is away: the
// window says at once that the store cannot be written and that the
// waiting edits are kept only until Tulk quits; once there is room again
// they are written (the store opened anew, so no write lands behind the
// one cut short) and the notes say so; after a restart every edit shown
// reaches the service once.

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

}  // namespace
}  // namespace Tulk
