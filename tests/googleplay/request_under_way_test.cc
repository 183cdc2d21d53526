// A request under way when the account signs out or the program quits.
// The sign-out's close of the store and the sender agree on one order:
// nothing leaves once the close began, and the answer of what left before
// is in the store before it closes. A quit waits a short while for that
// answer, as a sign-out does, also right after a sign-out. An edit the
// service answered is never sent again; a deletion sent again because the
// process ended before its answer came is not named as refused.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "tests/googleplay/outage_test_util.h"

namespace Tulk {
namespace {

class RequestUnderWayTest : public EditsWithoutServiceTest {
 protected:
  void TearDown() override {
    EditsWithoutServiceTest::TearDown();
    for (std::filesystem::path const& folder : _endedRuns) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  }

  // The process ends here: the next start finds what the disk holds now.
  // It runs over a copy of the data folder taken now (a database left open
  // is what a process that ends leaves); this run's objects go away once
  // the requests the service holds are let go.
  void endProcessHereAndStartAgain() { startAgainOn(diskNow()); }

  // The data folder as a process that ends now leaves it; from any thread.
  std::filesystem::path diskNow() {
    std::filesystem::path const copy = std::filesystem::path(
        dataFolder.string() + "-next-" + std::to_string(_copies.fetch_add(1)));
    std::filesystem::copy(dataFolder.string(), copy, std::filesystem::copy_options::recursive);
    for (auto const& file : std::filesystem::recursive_directory_iterator(copy))
      if (file.path().filename() == "LOCK") std::filesystem::remove(file.path());
    return copy;
  }

  void startAgainOn(std::filesystem::path const& copy) {
    _endedRuns.push_back(dataFolder.string());
    server.clearFault(kRemove);
    server.releaseStalls();
    stop();
    dataFolder = copy.string();
    restart();
  }

  // The service holds the deletion's answer back until told.
  void holdBackDeletions() {
    Standin::Fault hold;
    hold.stallBeforeHeaders = true;
    server.setFault(kRemove, hold);
  }

  bool serviceHolds(std::string const& playlistId) {
    for (auto const& playlist : service.playlists())
      if (playlist.id == playlistId) return true;
    return false;
  }

  static constexpr char const* kRemove = "/music/services/deleteplaylist";

 private:
  std::vector<std::filesystem::path> _endedRuns;
  std::atomic<int> _copies{0};
};

// The sender has looked whether it may send, and not yet taken the
// deletion, when the sign-out's close begins: the deletion does not leave
// (a close that passed its wait for the sender would not see its answer,
// and the next sign-in would send it again); it waits in the store and
// goes once, with the next sign-in, also after a quit.
TEST_F(RequestUnderWayTest, NothingLeavesOnceASignOutsCloseBegan) {
  boost::shared_ptr<GooglePlaySessionImpl> const signedOut = session();
  auto const looked = std::make_shared<std::promise<void>>();
  std::shared_future<void> const atLook = looked->get_future().share();
  auto const go = std::make_shared<std::promise<void>>();
  std::shared_future<void> const released = go->get_future().share();
  auto const first = std::make_shared<std::atomic<bool>>(true);
  boost::weak_ptr<GooglePlaySessionImpl> const weak = signedOut;
  signedOut->setBeforeTakingEntryForTests([=] {
    boost::shared_ptr<GooglePlaySessionImpl> const sender = weak.lock();
    if (!sender || sender->journal()->empty() || !first->exchange(false)) return;
    looked->set_value();
    released.wait();
  });
  // Had it left, its answer would come only after the store closed.
  holdBackDeletions();
  playlistWithId("pl-short")->remove();
  ASSERT_TRUE(runUntil([&] {
    return atLook.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }));
  boost::weak_ptr<Base::Document> const store = signedOut->document();
  googlePlay->disconnect();
  ASSERT_TRUE(runUntil([&] { return signedOut->isCancelled(); }));
  // Time for the close to pass whatever it does not wait for.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  go->set_value();
  ASSERT_TRUE(runUntil([&] {
    boost::shared_ptr<Base::Document> const open = store.lock();
    return !open || !open->isOpen();
  }));
  EXPECT_TRUE(server.requestsTo(kRemove).empty()) << "left after the close began";
  server.clearFault(kRemove);
  server.releaseStalls();

  restart();
  googlePlay->connect();
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && idle() && librarySize() == 6 &&
           session()->journal()->empty() && !serviceHolds("pl-short");
  }));
  EXPECT_EQ(1u, server.requestsTo(kRemove).size());
  EXPECT_FALSE(playlistWithId("pl-short"));
  EXPECT_EQ(0u, notes().count(kEditsNotTakenNote)) << notes()[kEditsNotTakenNote];
}

// A playlist deletion under way when the program quits (its windows gone):
// answered within the quit's limit, also when a sign-out came just before,
// the answer is in the store when the process ends, and the next start
// sends nothing more. Answered only after the limit, the answer ends with
// the process: the next start sends the deletion again, and the service's
// second answer is not named as a refusal.
TEST_F(RequestUnderWayTest, AQuitStoresTheAnswerOfTheRequestUnderWay) {
  struct Case {
    char const* what;
    bool signOutFirst;
    std::chrono::milliseconds limit;
    // The answer comes this long after the quit began; past the limit, it
    // comes only once the process has ended.
    std::chrono::milliseconds answerAfter;
    std::size_t requests;
  } const cases[] = {
      {"answered 0.5 s after the quit", false, std::chrono::seconds(5),
       std::chrono::milliseconds(500), 1},
      {"a quit right after a sign-out, answered 0.5 s later", true, std::chrono::seconds(5),
       std::chrono::milliseconds(500), 1},
      {"answered after the quit's limit", false, std::chrono::milliseconds(300),
       std::chrono::seconds(1), 2},
  };
  int made = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::string const id = "pl-quit-" + std::to_string(++made);
    service.addPlaylist(id, "Quit " + std::to_string(made), {"song-4"});
    session()->refresh();
    ASSERT_TRUE(runUntil([&] { return idle() && playlistWithId(id); }));
    std::size_t const sent = server.requestsTo(kRemove).size();
    holdBackDeletions();
    playlistWithId(id)->remove();
    ASSERT_TRUE(runUntil([&] { return server.requestsTo(kRemove).size() > sent; }));

    if (c.signOutFirst) googlePlay->disconnect();
    std::chrono::milliseconds const limit = c.limit;
    std::future<bool> quit = std::async(
        std::launch::async,
        [quitting = googlePlay.get(), limit] { return quitting->settleForQuit(limit); });
    // The service answers in its own time, whether the process still
    // listens or not.
    bool const withinLimit = c.answerAfter < c.limit;
    std::thread answering;
    if (withinLimit) {
      answering = std::thread([this, after = c.answerAfter] {
        std::this_thread::sleep_for(after);
        server.clearFault(kRemove);
        server.releaseStalls();
      });
    }
    ASSERT_TRUE(runUntil([&] {
      return quit.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    EXPECT_EQ(withinLimit, quit.get());
    // What the quit writes last; then the process ends.
    Base::Document::flushAllDocuments();
    endProcessHereAndStartAgain();
    if (answering.joinable()) answering.join();
    ASSERT_TRUE(runUntil([&] { return !serviceHolds(id); }));

    if (c.signOutFirst)
      googlePlay->connect();
    else
      googlePlay->restore();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() &&
             librarySize() == 6 && session()->journal()->empty();
    }));
    EXPECT_EQ(sent + c.requests, server.requestsTo(kRemove).size());
    EXPECT_FALSE(playlistWithId(id));
    EXPECT_EQ(0u, notes().count(kEditsNotTakenNote)) << notes()[kEditsNotTakenNote];
  }
}

// The service refuses the deletion under way while the quit waits for it:
// no window can name the refusal then, and the process that ends would
// take it along. The next start names it (the deletion, which the service
// did not apply, goes once more and is refused again).
TEST_F(RequestUnderWayTest, ARefusalAnsweredDuringAQuitIsNamedAfterTheNextStart) {
  std::string const id = "pl-refused";
  service.addPlaylist(id, "Refused", {"song-4"});
  session()->refresh();
  ASSERT_TRUE(runUntil([&] { return idle() && playlistWithId(id); }));
  service.refuseRequestsNaming(id);
  std::size_t const sent = server.requestsTo(kRemove).size();
  holdBackDeletions();
  playlistWithId(id)->remove();
  ASSERT_TRUE(runUntil([&] { return server.requestsTo(kRemove).size() > sent; }));

  std::future<bool> quit = std::async(std::launch::async, [quitting = googlePlay.get()] {
    return quitting->settleForQuit(std::chrono::seconds(5));
  });
  std::thread answering([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    server.clearFault(kRemove);
    server.releaseStalls();
  });
  ASSERT_TRUE(runUntil(
      [&] { return quit.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  answering.join();
  EXPECT_TRUE(quit.get());
  Base::Document::flushAllDocuments();
  endProcessHereAndStartAgain();

  googlePlay->restore();
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && idle() &&
           session()->journal()->empty() && notes().count(kEditsNotTakenNote) != 0;
  }));
  EXPECT_NE(std::string::npos, notes()[kEditsNotTakenNote].find("deleting playlist \"Refused\""))
      << notes()[kEditsNotTakenNote];
  EXPECT_TRUE(serviceHolds(id));
}

// The service took an add or a new playlist, and the process ends before
// the sender has written what the answer changes, or after that but before
// the entry left the store: the next start, with the service away, shows
// the edit once, and once the service is back it holds the edit once.
TEST_F(RequestUnderWayTest, AnAnswerTakenJustBeforeAKillStillShows) {
  struct Case {
    char const* what;
    bool create;
    // Whether the answer's changes were written when the process ended.
    bool written;
  } const cases[] = {
      {"an add, ended before its answer was written", false, false},
      {"an add, ended before its entry left the store", false, true},
      {"a new playlist, ended before its answer was written", true, false},
      {"a new playlist, ended before its entry left the store", true, true},
  };
  int made = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::string const name = "Made " + std::to_string(++made);
    std::vector<ListView> const before = sessionLists();
    std::vector<ListView> expected = before;
    if (c.create) {
      expected.push_back(ListView{name, {"song-3", "song-5"}});
      std::sort(expected.begin(), expected.end(),
                [](ListView const& a, ListView const& b) { return a.name < b.name; });
    } else {
      for (ListView& view : expected)
        if (view.name == "Short") view.songIds.push_back("song-5");
    }
    auto const ended = std::make_shared<std::promise<std::filesystem::path>>();
    std::future<std::filesystem::path> disk = ended->get_future();
    auto const first = std::make_shared<std::atomic<bool>>(true);
    session()->setAnswerStoredForTests([this, ended, first, written = c.written](bool at) {
      if (at == written && first->exchange(false)) ended->set_value(diskNow());
    });
    char const* const request =
        c.create ? "/music/services/createplaylist" : "/music/services/addtoplaylist";
    std::size_t const sent = server.requestsTo(request).size();
    if (c.create)
      session()->createUserPlaylist({librarySong("song-3"), librarySong("song-5")}, name);
    else
      playlistNamed("Short")->addSongs({librarySong("song-5")});
    ASSERT_TRUE(runUntil([&] {
      return disk.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    ASSERT_TRUE(runUntil([&] { return idle() && session()->journal()->empty(); }));

    startAgainOn(disk.get());
    begin(Outage::Gone);
    googlePlay->restore();
    EXPECT_TRUE(runUntil([&] { return session() && sessionLists() == expected; }));
    EXPECT_EQ(expected, sessionLists());

    end(Outage::Gone);
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() &&
             session()->journal()->empty() && serviceLists() == expected;
    }));
    EXPECT_EQ(sent + 1, server.requestsTo(request).size());
    EXPECT_EQ(expected, serviceLists());
    EXPECT_TRUE(runUntil([&] { return sessionLists() == expected; }));
    EXPECT_EQ(expected, sessionLists());
  }
}

}  // namespace
}  // namespace Tulk
