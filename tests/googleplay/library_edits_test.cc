// The account's edits against the stateful stand-in: after every step the
// service holds what the session shows, and a full refresh changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <boost/filesystem.hpp>

#include "core/contracts/message_codes.h"
#include "core/googleplay/google_play_session_impl.h"
#include "core/model/library_schema.h"
#include "core/model/modifiable_playlist.h"
#include "core/store/document.h"
#include "tests/googleplay/account_test_util.h"
#include "tests/support/held_lock.h"
#include "tests/support/limited_space_env.h"

namespace Tulk {
namespace {

struct PlaylistView {
  std::string name;
  std::vector<std::string> songIds;
  bool operator==(PlaylistView const& other) const {
    return name == other.name && songIds == other.songIds;
  }
};

std::ostream& operator<<(std::ostream& out, PlaylistView const& view) {
  out << view.name << ":";
  for (auto const& id : view.songIds) out << " " << id;
  return out;
}

class LibraryEditsTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    service.setLibrary(Standin::MusicService::makeLibrary(6), 100);
    Standin::ServiceSong catalogue;
    catalogue.id = "Tcat1";
    catalogue.title = "Catalogue One";
    catalogue.artist = "Far Artist";
    catalogue.album = "Far Album";
    service.setCatalogue({catalogue});
    start();
    googlePlay->connect();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() && librarySize() == 6;
    }));
  }

  std::vector<PlaylistView> sessionPlaylists() {
    std::vector<PlaylistView> views;
    for (auto const& playlist : session()->userPlaylists()) {
      PlaylistView view{playlist->name(), {}};
      for (SongEntry const& entry : playlist->songArray()->allEntries())
        view.songIds.push_back(entry.song()->id());
      views.push_back(view);
    }
    std::sort(views.begin(), views.end(),
              [](PlaylistView const& a, PlaylistView const& b) { return a.name < b.name; });
    return views;
  }

  std::vector<PlaylistView> servicePlaylists() {
    std::vector<PlaylistView> views;
    for (auto const& playlist : service.playlists())
      views.push_back(PlaylistView{playlist.name, playlist.songIds});
    std::sort(views.begin(), views.end(),
              [](PlaylistView const& a, PlaylistView const& b) { return a.name < b.name; });
    return views;
  }

  std::map<std::string, int> sessionRatings() {
    std::map<std::string, int> ratings;
    for (SongEntry const& entry : session()->libraryPlaylist()->songArray()->allEntries())
      ratings[entry.song()->id()] = static_cast<int>(entry.song()->uintForKey("rating"));
    return ratings;
  }

  std::map<std::string, int> serviceRatings() {
    std::map<std::string, int> ratings;
    for (auto const& song : service.library()) ratings[song.id] = song.rating < 0 ? 0 : song.rating;
    return ratings;
  }

  // The service catches up with the session (its requests are queued).
  void expectInStep(char const* step) {
    // Once the step is answered and its answer shown: until then the rows
    // may still carry the entry ids they were shown with, which the answer
    // replaces.
    bool const same = runUntil([&] {
      return session()->journal()->empty() && idle() && sessionPlaylists() == servicePlaylists() &&
             sessionRatings() == serviceRatings();
    });
    EXPECT_TRUE(same) << step;
    if (!same) {
      for (auto const& view : sessionPlaylists()) ADD_FAILURE() << "session " << view;
      for (auto const& view : servicePlaylists()) ADD_FAILURE() << "service " << view;
    }
    EXPECT_TRUE(service.problems().empty()) << service.problems().front();
  }

  boost::shared_ptr<IPlaylist> playlistNamed(std::string const& name) {
    for (auto const& playlist : session()->userPlaylists())
      if (playlist->name() == name) return playlist;
    return boost::shared_ptr<IPlaylist>();
  }

  boost::shared_ptr<ISong> librarySong(std::string const& id) {
    for (SongEntry const& entry : session()->libraryPlaylist()->songArray()->allEntries())
      if (entry.song()->id() == id) return entry.song();
    return boost::shared_ptr<ISong>();
  }
};

TEST_F(LibraryEditsTest, EveryStepLeavesTheServiceAsTheSessionShowsIt) {
  // Create from two library songs.
  session()->createUserPlaylist({librarySong("song-0"), librarySong("song-1")}, "Mix");
  ASSERT_TRUE(runUntil([&] { return playlistNamed("Mix") != nullptr; }));
  boost::shared_ptr<IPlaylist> mix = playlistNamed("Mix");
  expectInStep("create");

  // Add a catalogue song found by search and another library song.
  std::string token;
  std::vector<SongEntry> hits = session()->search("far", token);
  ASSERT_EQ(hits.size(), 1u);
  mix->addSongs({hits[0].song(), librarySong("song-2")});
  ASSERT_TRUE(runUntil([&] { return mix->songArray()->count() == 4; }));
  expectInStep("add");

  // Move the last entry to the front.
  std::vector<SongEntry> entries = mix->songArray()->allEntries();
  ASSERT_TRUE(mix->moveSongs({entries[3]}, SongEntry(), entries[0])) << [&] {
    std::string ids = "rows taken:";
    for (SongEntry const& entry : entries) ids += " " + entry.entryId();
    ids += "; rows now:";
    for (SongEntry const& entry : mix->songArray()->allEntries()) ids += " " + entry.entryId();
    return ids;
  }();
  EXPECT_EQ(mix->songArray()->allEntries()[0].song()->id(), "song-2");
  expectInStep("move");

  // Remove the catalogue song.
  entries = mix->songArray()->allEntries();
  auto catalogueEntry = std::find_if(entries.begin(), entries.end(), [](SongEntry const& e) {
    return e.song()->id() == "Tcat1";
  });
  ASSERT_NE(catalogueEntry, entries.end());
  mix->removeSongs({*catalogueEntry});
  expectInStep("remove");

  // Rename: the name shows at once, the request follows off the main thread.
  mix->setName("Evening Mix");
  EXPECT_EQ(mix->name(), "Evening Mix");
  expectInStep("rename");

  // Rate and retitle a library song.
  boost::shared_ptr<ISong> song = librarySong("song-4");
  song->setUint("rating", 5);
  song->save();
  expectInStep("rate");
  ASSERT_TRUE(runUntil([&] {
    for (auto const& s : service.library()) if (s.id == "song-4") return s.rating == 5;
    return false;
  }));

  // A second playlist, then delete it.
  session()->createUserPlaylist({librarySong("song-5")}, "Short");
  ASSERT_TRUE(runUntil([&] { return playlistNamed("Short") != nullptr; }));
  playlistNamed("Short")->remove();
  ASSERT_TRUE(runUntil([&] { return playlistNamed("Short") == nullptr; }));
  expectInStep("delete");

  // A full refresh reloads the same state.
  std::vector<PlaylistView> before = sessionPlaylists();
  std::map<std::string, int> ratingsBefore = sessionRatings();
  std::size_t const loadsBefore = service.callsTo("loadplaylist").size();
  session()->refresh();
  ASSERT_TRUE(runUntil([&] {
    return service.callsTo("loadplaylist").size() > loadsBefore && idle();
  }));
  ASSERT_TRUE(runUntil([&] { return sessionPlaylists() == before; }));
  EXPECT_EQ(sessionPlaylists(), before);
  EXPECT_EQ(sessionRatings(), ratingsBefore);
}

// The quit path writes the stores (flushAllDocuments) and the process ends
// at once: every edit the service has taken just before is in the store at
// the next start, shown before the service answers. The removed song and
// the deleted playlist are still held, as the playing song and the current
// playlist would hold them.
TEST_F(LibraryEditsTest, EditsMadeJustBeforeTheEndAreInTheStoreAtTheNextStart) {
  session()->createUserPlaylist({librarySong("song-0"), librarySong("song-1"), librarySong("song-2")},
                                "Mix");
  session()->createUserPlaylist({librarySong("song-5")}, "Short");
  ASSERT_TRUE(runUntil([&] { return playlistNamed("Mix") && playlistNamed("Short"); }));
  ASSERT_TRUE(runUntil([&] { return playlistNamed("Mix")->songArray()->count() == 3; }));
  expectInStep("created");

  boost::shared_ptr<IPlaylist> const mix = playlistNamed("Mix");
  boost::shared_ptr<IPlaylist> const shortList = playlistNamed("Short");
  std::vector<SongEntry> held;
  for (SongEntry const& entry : session()->libraryPlaylist()->songArray()->allEntries())
    if (entry.song()->id() == "song-3") held.push_back(entry);
  ASSERT_EQ(1u, held.size());
  session()->libraryPlaylist()->removeSongs(held);
  boost::shared_ptr<ISong> const rated = librarySong("song-4");
  rated->setUint("rating", 5);
  rated->save();
  mix->setName("Evening Mix");
  for (SongEntry const& entry : mix->songArray()->allEntries())
    if (entry.song()->id() == "song-1") held.push_back(entry);
  ASSERT_EQ(2u, held.size());
  mix->removeSongs({held[1]});
  mix->addSongs({librarySong("song-5")});
  ASSERT_TRUE(runUntil([&] { return mix->songArray()->count() == 3; }));
  shortList->remove();
  // The store follows the service's answers: removals leave it once taken.
  // The playlist leaves the session on its data executor, and only then is
  // the deletion asked for: until it is gone from the session, session and
  // service agree on the state from before the removal.
  ASSERT_TRUE(runUntil([&] { return playlistNamed("Short") == nullptr; }));
  expectInStep("edits");
  // The service has deleted it; the request's task, which takes the record
  // out of the store once answered, ends before this one runs.
  session()->executor().addTaskAndWait([] {});
  session()->requestExecutor().addTaskAndWait([] {});
  Base::Document::flushAllDocuments();

  restart();
  service.holdBackPage(1);
  googlePlay->restore();
  ASSERT_TRUE(runUntil([&] {
    return librarySize() == 5 && playlistNamed("Evening Mix") &&
           playlistNamed("Evening Mix")->songArray()->count() >= 3;
  }));
  std::map<std::string, int> const ratings = sessionRatings();
  EXPECT_EQ(0u, ratings.count("song-3")) << "the removed song";
  EXPECT_EQ(5, ratings.at("song-4"));
  std::vector<PlaylistView> const expected = {
      PlaylistView{"Evening Mix", {"song-0", "song-2", "song-5"}}};
  EXPECT_EQ(expected, sessionPlaylists());
  service.releasePages();
}

// A start whose store does not open says why instead of showing an empty
// library: another copy of the program holds it, the disk is full, or its
// folder cannot be written. None of them is a damaged store, and none needs
// a restart: the library shows, and the message goes, once the cause has.
TEST_F(LibraryEditsTest, AStoreThatDoesNotOpenSaysWhyAndOpensOnceTheCauseHasGone) {
  struct Case {
    char const* cause;
    int message;
  };
  for (Case const& each : {Case{"held by another process", kStoreHeldMessage},
                           Case{"disk full", kStoreDiskFullMessage},
                           Case{"folder read-only", kStoreNotWritableMessage}}) {
    SCOPED_TRACE(each.cause);
    LimitedSpaceEnv disk;
    restart();
    std::string const store =
        (dataFolder / GooglePlaySessionImpl::storeFileName(kAccount)).string();
    std::unique_ptr<HeldLock> holder;
    if (each.message == kStoreHeldMessage) {
      holder.reset(new HeldLock(store + "/LOCK"));
      ASSERT_TRUE(holder->held());
    }
    if (each.message == kStoreDiskFullMessage) disk.leaveRoom(0);
    if (each.message == kStoreNotWritableMessage) disk.setReadOnly(true);
    auto const shown = [&](int code) {
      std::vector<std::string> const calls = app->calls();
      return std::count(calls.begin(), calls.end(), "showMessage " + std::to_string(code));
    };

    googlePlay->restore();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() &&
             shown(each.message) >= 1;
    }));
    EXPECT_EQ(0u, librarySize());
    EXPECT_EQ(0, shown(kStoreUnavailableMessage));
    EXPECT_EQ(0, shown(kStoreOpenedMessage));

    if (holder) holder->release();
    disk.giveRoomBack();
    disk.setReadOnly(false);
    EXPECT_TRUE(runUntil([&] {
      return shown(kStoreOpenedMessage) == 1 && idle() && librarySize() == 6;
    })) << librarySize() << " songs";
    // And it takes what the service sent.
    EXPECT_TRUE(runUntil([&] { return storedLibrarySongs() == 6; }));
    // The store goes before the disk it was opened on.
    stop();
  }
}

TEST_F(LibraryEditsTest, CatalogueSongsJoinTheLibraryOnce) {
  std::string token;
  std::vector<SongEntry> hits = session()->search("far", token);
  ASSERT_EQ(hits.size(), 1u);
  // A library song alongside sends nothing for it.
  session()->addAllAccessToLibrary({hits[0].song(), librarySong("song-0")});
  ASSERT_TRUE(runUntil([&] { return librarySize() == 7; }));
  ASSERT_EQ(service.library().size(), 7u);
  ASSERT_EQ(service.callsTo("addsongstolocker").size(), 1u);
  Json::Value const sent = service.callsTo("addsongstolocker")[0].params[0];
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].asString(), "Tcat1");
  // Library songs only: no request.
  session()->addAllAccessToLibrary({librarySong("song-1")});
  session()->requestExecutor().addTaskAndWait([] {});
  EXPECT_EQ(service.callsTo("addsongstolocker").size(), 1u);
}

TEST_F(LibraryEditsTest, RemovingAPlaylistNotInTheTableSendsNothingButRepublishes) {
  session()->createUserPlaylist({}, "Empty");
  ASSERT_TRUE(runUntil([&] { return playlistNamed("Empty") != nullptr; }));
  boost::shared_ptr<IPlaylist> empty = playlistNamed("Empty");
  empty->remove();
  ASSERT_TRUE(runUntil([&] { return service.playlists().empty(); }));
  empty->remove();
  session()->dataExecutor().addTaskAndWait([] {});
  session()->requestExecutor().addTaskAndWait([] {});
  EXPECT_EQ(service.callsTo("deleteplaylist").size(), 1u);
}

TEST_F(LibraryEditsTest, RenamingDoesNotWaitForTheServiceOnTheCallersThread) {
  session()->createUserPlaylist({librarySong("song-0")}, "Mix");
  ASSERT_TRUE(runUntil([&] { return playlistNamed("Mix") != nullptr; }));
  boost::shared_ptr<IPlaylist> mix = playlistNamed("Mix");

  // Hold the edit executor: a rename that sent its request on this thread
  // would still return, but one waiting on the held queue proves the main
  // thread is never blocked by the service (a due sign-in renewal waits
  // for the main thread).
  boost::mutex gate;
  boost::unique_lock<boost::mutex> closed(gate);
  session()->executor().addTask([&gate] { boost::lock_guard<boost::mutex> wait(gate); });
  mix->setName("Renamed");
  EXPECT_EQ(mix->name(), "Renamed");
  EXPECT_TRUE(service.callsTo("editplaylist").empty());
  closed.unlock();
  ASSERT_TRUE(runUntil([&] { return !service.callsTo("editplaylist").empty(); }));
  EXPECT_EQ(service.playlists()[0].name, "Renamed");
}

// The "Playlists" category lists its playlists by name: a rename takes the
// playlist to its new place (published as every change of the category is,
// with the categories-changed event the sidebar follows).
TEST_F(LibraryEditsTest, ARenamedPlaylistTakesItsPlaceInTheNameOrder) {
  for (char const* name : {"Alpha", "Beta", "Gamma"}) {
    session()->createUserPlaylist({librarySong("song-0")}, name);
    ASSERT_TRUE(runUntil([&] { return playlistNamed(name) != nullptr; }));
  }
  auto names = [&] {
    std::vector<std::string> result;
    for (auto const& playlist : session()->userPlaylists()) result.push_back(playlist->name());
    return result;
  };
  ASSERT_TRUE(runUntil([&] {
    return names() == std::vector<std::string>{"Alpha", "Beta", "Gamma"};
  }));
  playlistNamed("Alpha")->setName("Zulu");
  EXPECT_TRUE(runUntil([&] {
    return names() == std::vector<std::string>{"Beta", "Gamma", "Zulu"};
  })) << ::testing::PrintToString(names());
  expectInStep("rename");
}

// A block dropped with an anchor among its own rows stays where the list
// put it, in the window and at the service, which place it by the request's
// anchors. Rows are given by their place in the list as it is before each
// move; -1 is no anchor.
TEST_F(LibraryEditsTest, AMoveAnchoredAmongItsOwnRowsLandsAtTheServiceAsShown) {
  session()->createUserPlaylist({librarySong("song-0"), librarySong("song-1"),
                                 librarySong("song-2"), librarySong("song-3")},
                                "Drop");
  ASSERT_TRUE(runUntil([&] {
    return playlistNamed("Drop") && playlistNamed("Drop")->songArray()->count() == 4;
  }));
  boost::shared_ptr<IPlaylist> const drop = playlistNamed("Drop");
  expectInStep("create");
  struct Case {
    char const* name;
    std::vector<int> moved;
    int after, before;
    std::vector<int> shown;  // the rows before the move, in their new order
  };
  Case const cases[] = {
      {"rows 1 2 dropped between 1 and 2", {1, 2}, 1, 2, {0, 1, 2, 3}},
      {"rows 1 2 dropped between 2 and 3", {1, 2}, 2, 3, {0, 1, 2, 3}},
      {"rows 0 1 dropped between 0 and 1", {0, 1}, 0, 1, {0, 1, 2, 3}},
      {"rows 0 2 dropped above 0", {0, 2}, -1, 0, {0, 2, 1, 3}},
      {"rows 1 3 dropped between 0 and 1", {1, 3}, 0, 1, {0, 1, 3, 2}},
      {"rows 2 3 dropped below 3", {2, 3}, 3, -1, {0, 1, 2, 3}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SongEntry> const rows = drop->songArray()->allEntries();
    ASSERT_EQ(4u, rows.size());
    std::vector<SongEntry> moved;
    for (int row : c.moved) moved.push_back(rows[static_cast<std::size_t>(row)]);
    auto const row = [&rows](int at) {
      return at < 0 ? SongEntry() : rows[static_cast<std::size_t>(at)];
    };
    PlaylistView shown{"Drop", {}};
    for (int at : c.shown) shown.songIds.push_back(row(at).song()->id());
    ASSERT_TRUE(drop->moveSongs(moved, row(c.after), row(c.before)));
    EXPECT_EQ((std::vector<PlaylistView>{shown}), sessionPlaylists());
    ASSERT_TRUE(runUntil([&] { return session()->journal()->empty() && idle(); }));
    EXPECT_EQ((std::vector<PlaylistView>{shown}), sessionPlaylists());
    EXPECT_EQ((std::vector<PlaylistView>{shown}), servicePlaylists());
  }
}

TEST_F(LibraryEditsTest, RequestsCarryTheFieldsAndAnchorsAsGiven) {
  struct Case {
    std::vector<std::string> ids;
    std::map<std::string, std::string> strings;
    std::map<std::string, unsigned long long> numbers;
    std::string expected;  // the "entries" member as sent
  };
  std::vector<Case> const cases = {
      {{}, {}, {}, "[]"},
      {{"song-1", "Tcat"}, {}, {}, "[{\"id\":\"song-1\"},{\"id\":\"Tcat\",\"type\":5}]"},
      {{"song-1"}, {{"rating", "x"}, {"title", "T"}}, {{"rating", 5}},
       "[{\"id\":\"song-1\",\"rating\":5,\"title\":\"T\"}]"},
  };
  for (Case const& c : cases) {
    std::size_t const before = service.callsTo("modifyentries").size();
    session()->modifySongs(c.ids, c.strings, c.numbers);
    session()->requestExecutor().addTaskAndWait([] {});
    auto const calls = service.callsTo("modifyentries");
    ASSERT_EQ(calls.size(), before + 1);
    std::string sent = Json::FastWriter().write(calls.back().params["entries"]);
    sent.pop_back();
    EXPECT_EQ(sent, c.expected);
  }

  session()->moveEntries("pl-x", {}, SongEntry(), SongEntry());
  ASSERT_EQ(service.callsTo("changeplaylistorder").size(), 1u);
  Json::Value const order = service.callsTo("changeplaylistorder")[0].params;
  EXPECT_EQ(order["afterEntryId"].asString(), "");
  EXPECT_EQ(order["beforeEntryId"].asString(), "");

  // Removing from the library: no entry ids, list "all".
  boost::shared_ptr<ISong> song = librarySong("song-3");
  session()->libraryPlaylist()->removeSongs({SongEntry(song, song->id())});
  ASSERT_TRUE(runUntil([&] { return service.callsTo("deletesong").size() == 1; }));
  Json::Value const removal = service.callsTo("deletesong")[0].params;
  EXPECT_EQ(removal["listId"].asString(), "all");
  EXPECT_EQ(removal["entryIds"].size(), 0u);
  EXPECT_EQ(removal["songIds"][0].asString(), "song-3");
  ASSERT_TRUE(runUntil([&] { return service.library().size() == 5; }));
}

}  // namespace
}  // namespace Tulk
