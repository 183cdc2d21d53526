// The account's edits while the music service is gone (nothing listens)
// or hung (it takes requests and answers none until it wakes, when it
// applies them after all): no edit is shown as done that the service has
// not taken, none is dropped without a word, and once the service answers
// again window and service agree, also across a restart.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>

#include "core/contracts/message_codes.h"
#include "core/googleplay/service_retry.h"
#include "core/model/modifiable_playlist.h"
#include "core/store/document.h"
#include "tests/googleplay/account_test_util.h"

namespace Tulk {
namespace {

enum class Outage { Gone, Hung };

std::ostream& operator<<(std::ostream& out, Outage outage) {
  return out << (outage == Outage::Gone ? "gone" : "hung");
}

// An address where nothing listens: a port taken and given back.
std::string deadServiceHost() {
  int const fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

struct ListView {
  std::string name;
  std::vector<std::string> songIds;
  bool operator==(ListView const& other) const {
    return name == other.name && songIds == other.songIds;
  }
};

std::ostream& operator<<(std::ostream& out, ListView const& view) {
  out << view.name << ":";
  for (auto const& id : view.songIds) out << " " << id;
  return out;
}

class EditsWithoutServiceTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // A hung service is given up on after a second, and the service is
    // asked again soon after.
    DownloadSettings downloads;
    downloads.lowSpeedSeconds = 1;
    setDownloadSettingsSource([downloads] { return downloads; });
    ServiceRetryWaits waits;
    waits.first = std::chrono::milliseconds(20);
    waits.longest = std::chrono::milliseconds(200);
    ServiceRetry::setWaits(waits);
    service.setLibrary(Standin::MusicService::makeLibrary(6), 100);
    service.addPlaylist("pl-mix", "Mix", {"song-0", "song-1", "song-2"});
    service.addPlaylist("pl-short", "Short", {"song-4"});
    start();
    googlePlay->connect();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() &&
             librarySize() == 6 && sessionLists().size() == 2;
    }));
  }

  void TearDown() override {
    server.releaseStalls();
    ServiceRetry::setWaits(ServiceRetryWaits());
    AccountTest::TearDown();
  }

  void pointAt(std::string const& host) {
    GoogleMusicSettings settings = currentGoogleMusicSettings();
    settings.serviceHost = host;
    setGoogleMusicSettingsSource([settings] { return settings; });
  }

  void begin(Outage outage) {
    if (outage == Outage::Gone) {
      pointAt(deadServiceHost());
      return;
    }
    Standin::Fault stall;
    stall.stallBeforeHeaders = true;
    stall.inOrder = true;
    for (std::string const& method : Standin::MusicService::methodNames())
      server.setFault("/music/services/" + method, stall);
  }

  void end(Outage outage) {
    if (outage == Outage::Gone) {
      pointAt(server.baseUrl());
      return;
    }
    for (std::string const& method : Standin::MusicService::methodNames())
      server.clearFault("/music/services/" + method);
    // The requests it held are applied now, late.
    server.releaseStalls();
  }

  std::vector<ListView> sessionLists() {
    std::vector<ListView> views;
    for (auto const& playlist : session()->userPlaylists()) {
      ListView view{playlist->name(), {}};
      for (SongEntry const& entry : playlist->songArray()->allEntries())
        view.songIds.push_back(entry.song()->id());
      views.push_back(view);
    }
    std::sort(views.begin(), views.end(),
              [](ListView const& a, ListView const& b) { return a.name < b.name; });
    return views;
  }

  std::vector<ListView> serviceLists() {
    std::vector<ListView> views;
    for (auto const& playlist : service.playlists())
      views.push_back(ListView{playlist.name, playlist.songIds});
    std::sort(views.begin(), views.end(),
              [](ListView const& a, ListView const& b) { return a.name < b.name; });
    return views;
  }

  std::vector<std::string> sessionLibrary() {
    std::vector<std::string> ids;
    for (SongEntry const& entry : session()->libraryPlaylist()->songArray()->allEntries())
      ids.push_back(entry.song()->id());
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  std::vector<std::string> serviceLibrary() {
    std::vector<std::string> ids;
    for (auto const& song : service.library()) ids.push_back(song.id);
    std::sort(ids.begin(), ids.end());
    return ids;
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

  Standin::ServiceSong serviceSong(std::string const& id) {
    for (auto const& song : service.library())
      if (song.id == id) return song;
    return Standin::ServiceSong();
  }

  bool called(std::string const& line) {
    std::vector<std::string> const calls = app->calls();
    return std::find(calls.begin(), calls.end(), line) != calls.end();
  }

  // The latest text of the edits not taken, or "".
  std::string lastText() { return app->lastSessionNote(kEditsNotTakenNote); }

  // The notes of the session shown now.
  std::map<int, std::string> notes() { return app->sessionNotes(session()->notes().id()); }

  boost::shared_ptr<IPlaylist> playlistWithId(std::string const& id) {
    for (auto const& playlist : session()->userPlaylists())
      if (playlist->id() == id) return playlist;
    return boost::shared_ptr<IPlaylist>();
  }

  // The service has taken the rating and the title.
  bool serviceHoldsSongEdits() {
    return serviceSong("song-4").rating == 5 && serviceSong("song-1").title == "Retitled";
  }

  void editSongs() {
    boost::shared_ptr<ISong> const rated = librarySong("song-4");
    rated->setUint("rating", 5);
    rated->save();
    boost::shared_ptr<ISong> const retitled = librarySong("song-1");
    retitled->setString("title", "Retitled");
    retitled->save();
  }
};

class EditsWithoutServiceOutageTest : public EditsWithoutServiceTest,
                                      public ::testing::WithParamInterface<Outage> {};

// Ratings and tags wait (said in the window, kept in the store, still
// shown) and reach the service once it answers.
TEST_P(EditsWithoutServiceOutageTest, SongEditsWaitAndAreSentOnceTheServiceAnswers) {
  begin(GetParam());
  editSongs();
  ASSERT_TRUE(runUntil([&] { return app->sessionNoteShown(kSongEditsWaitingMessage); }));
  EXPECT_EQ(2u, session()->pendingSongEdits().all().size());
  EXPECT_EQ(5u, librarySong("song-4")->uintForKey("rating"));
  EXPECT_EQ("Retitled", librarySong("song-1")->title());

  end(GetParam());
  ASSERT_TRUE(runUntil([&] {
    return serviceHoldsSongEdits() && session()->pendingSongEdits().empty() &&
           app->sessionNoteRemoved(kSongEditsWaitingMessage);
  }));
  EXPECT_EQ(5u, librarySong("song-4")->uintForKey("rating"));
}

// Every playlist edit the service does not take is undone in the window
// and named; once the service answers (having applied a request that
// timed out, or not), window and service agree.
TEST_P(EditsWithoutServiceOutageTest, PlaylistEditsNotTakenAreUndoneNamedAndBroughtInStep) {
  std::vector<ListView> const before = sessionLists();
  std::vector<std::string> const libraryBefore = sessionLibrary();
  begin(GetParam());
  boost::shared_ptr<IPlaylist> const mix = playlistNamed("Mix");
  std::vector<SongEntry> const entries = mix->songArray()->allEntries();
  mix->removeSongs({entries[1]});
  ASSERT_TRUE(mix->moveSongs({entries[2]}, SongEntry(), entries[0]));
  mix->addSongs({librarySong("song-3")});
  mix->setName("Evening Mix");
  playlistNamed("Short")->remove();
  session()->libraryPlaylist()->removeSongs({SongEntry(librarySong("song-5"), "song-5")});

  std::vector<std::string> const named = {
      "error modifying playlist \"Mix\": 1 song removed from it shown again",
      "error modifying playlist \"Mix\": the songs moved are back in place",
      "error adding 1 song to playlist \"Mix\"",
      "error modifying playlist name: \"Mix\" keeps its name, not \"Evening Mix\"",
      "error deleting playlist \"Short\": shown again",
      "error removing 1 song from the library: shown again"};
  bool const told = runUntil([&] {
    std::string const text = lastText();
    return std::all_of(named.begin(), named.end(), [&](std::string const& line) {
      return text.find(line) != std::string::npos;
    });
  });
  EXPECT_TRUE(told) << lastText();
  EXPECT_TRUE(runUntil([&] { return sessionLists() == before && sessionLibrary() == libraryBefore; }));
  EXPECT_EQ(before, sessionLists());

  end(GetParam());
  bool const inStep = runUntil([&] {
    return sessionLists() == serviceLists() && sessionLibrary() == serviceLibrary() && idle();
  });
  EXPECT_TRUE(inStep);
  if (!inStep) {
    for (auto const& view : sessionLists()) ADD_FAILURE() << "session " << view;
    for (auto const& view : serviceLists()) ADD_FAILURE() << "service " << view;
  }
}

INSTANTIATE_TEST_SUITE_P(Outages, EditsWithoutServiceOutageTest,
                         ::testing::Values(Outage::Gone, Outage::Hung));

// A new playlist under way shows (the session is busy) and a second one is
// refused with a word of its own beside the edits not taken, which stay
// listed, until the first is over; the one that timed out and was made
// late shows once the service answers, once.
TEST_F(EditsWithoutServiceTest, ANewPlaylistUnderWayShowsAndIsNotMadeTwice) {
  // A rename refused at once, and the playlists fetched again after it.
  Standin::Fault refuse;
  refuse.failStatus = 503;
  server.setFault("/music/services/editplaylist", refuse);
  std::size_t const fetched = server.requestsTo("/music/services/loadplaylist").size();
  playlistNamed("Mix")->setName("Evening Mix");
  ASSERT_TRUE(runUntil([&] {
    return lastText().find("\"Mix\" keeps its name") != std::string::npos &&
           server.requestsTo("/music/services/loadplaylist").size() > fetched && idle();
  }));
  session()->requestExecutor().addTaskAndWait([] {});
  server.clearFault("/music/services/editplaylist");
  begin(Outage::Hung);
  session()->createUserPlaylist({librarySong("song-0")}, "Untitled Playlist");
  EXPECT_FALSE(idle());
  session()->createUserPlaylist({librarySong("song-0")}, "Untitled Playlist");
  EXPECT_TRUE(runUntil([&] {
    return notes()[kPlaylistBeingMadeNote].find("is still being made") != std::string::npos;
  }));
  EXPECT_NE(notes()[kEditsNotTakenNote].find("\"Mix\" keeps its name"), std::string::npos);
  ASSERT_TRUE(runUntil([&] {
    return lastText().find("error creating playlist \"Untitled Playlist\"") != std::string::npos;
  }));
  EXPECT_TRUE(runUntil([&] { return notes().count(kPlaylistBeingMadeNote) == 0; }))
      << "no longer being made";
  EXPECT_NE(lastText().find("\"Mix\" keeps its name"), std::string::npos) << lastText();
  end(Outage::Hung);
  ASSERT_TRUE(runUntil([&] { return playlistNamed("Untitled Playlist") && idle(); }));
  EXPECT_EQ(serviceLists(), sessionLists());
  std::size_t made = 0;
  for (auto const& playlist : service.playlists()) made += playlist.name == "Untitled Playlist";
  EXPECT_EQ(1u, made);
}

// The notes are the session's: signed out or replaced by another session,
// it takes them all away at once, and an edit of it that the service
// refuses or takes only afterwards says nothing, in the next session
// neither, while that one shows what the service holds.
TEST_F(EditsWithoutServiceTest, ASessionTakenAwayTakesItsNotesAndSaysNothingLate) {
  struct Case {
    char const* what;
    std::function<void()> takeAway;
  } const cases[] = {
      {"signed out", [&] { googlePlay->disconnect(); }},
      {"another session", [&] { googlePlay->connect(); }},
  };
  std::string const editPlaylist = "/music/services/editplaylist";
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    boost::shared_ptr<GooglePlaySessionImpl> const taken = session();
    std::uint64_t const takenNotes = taken->notes().id();
    std::string const name = playlistWithId("pl-mix")->name();
    std::string const late = std::string(c.what) + " PENDING";
    // A rename refused: the session's note names it.
    Standin::Fault refuse;
    refuse.failStatus = 503;
    server.setFault(editPlaylist, refuse);
    playlistWithId("pl-mix")->setName(std::string(c.what) + " refused");
    ASSERT_TRUE(runUntil([&] { return notes()[kEditsNotTakenNote].find("refused") != std::string::npos; }));
    // The fetch that follows (the service answers) has replaced the playlists.
    std::size_t const fetched = server.requestsTo("/music/services/loadplaylist").size();
    ASSERT_TRUE(runUntil([&] {
      return server.requestsTo("/music/services/loadplaylist").size() > fetched && idle();
    }));
    taken->requestExecutor().addTaskAndWait([] {});
    taken->dataExecutor().addTaskAndWait([] {});
    // A rename the service holds without an answer while the session goes.
    Standin::Fault hold;
    hold.stallBeforeHeaders = true;
    server.setFault(editPlaylist, hold);
    std::size_t const sent = server.requestsTo(editPlaylist).size();
    boost::shared_ptr<IPlaylist> const renamed = playlistWithId("pl-mix");
    renamed->setName(late);
    ASSERT_TRUE(runUntil([&] { return server.requestsTo(editPlaylist).size() > sent; }));
    server.clearFault(editPlaylist);
    c.takeAway();
    ASSERT_TRUE(runUntil([&] { return called("endSessionNotes " + std::to_string(takenNotes)); }));
    EXPECT_TRUE(app->sessionNotes(takenNotes).empty());

    // The client gives up on the rename (the session undoes it), and the
    // service takes it late.
    boost::shared_ptr<std::atomic<bool>> const givenUp = boost::make_shared<std::atomic<bool>>(false);
    taken->executor().addTask([givenUp] { *givenUp = true; });
    ASSERT_TRUE(runUntil([&] { return givenUp->load(); }));
    EXPECT_EQ(renamed->name(), name);
    server.releaseStalls();
    ASSERT_TRUE(runUntil([&] {
      for (auto const& playlist : service.playlists())
        if (playlist.id == "pl-mix") return playlist.name == late;
      return false;
    }));
    EXPECT_TRUE(app->sessionNotes(takenNotes).empty()) << "said after the session ended";

    if (googlePlay->state() != GooglePlayService::Connecting &&
        googlePlay->state() != GooglePlayService::Connected)
      googlePlay->connect();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && session() != taken &&
             idle() && librarySize() == 6;
    }));
    session()->refresh();
    ASSERT_TRUE(runUntil([&] { return playlistNamed(late) && idle(); }));
    EXPECT_EQ(notes().count(kEditsNotTakenNote), 0u) << notes()[kEditsNotTakenNote];
    EXPECT_TRUE(app->sessionNotes(takenNotes).empty());
  }
}

// An edit made with the service gone, then a quit: the next start (the
// service back) sends it and shows it, not the service's old values.
TEST_F(EditsWithoutServiceTest, SongEditsOutliveAQuitAndAreSentAtTheNextStart) {
  begin(Outage::Gone);
  editSongs();
  ASSERT_TRUE(runUntil([&] { return app->sessionNoteShown(kSongEditsWaitingMessage); }));
  Base::Document::flushAllDocuments();
  EXPECT_EQ(2u, session()->document()
                    ->fetch(PendingSongEdits::entity(), Base::DbPredicate(),
                            boost::weak_ptr<void const>())
                    .size());

  restart();
  end(Outage::Gone);
  googlePlay->restore();
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && idle() && librarySize() == 6 &&
           serviceHoldsSongEdits();
  }));
  // The new session said that the edits kept from before wait, and took
  // that back once they were taken.
  EXPECT_TRUE(app->sessionNoteShown(kSongEditsWaitingMessage));
  EXPECT_TRUE(runUntil([&] { return notes().count(kSongEditsWaitingMessage) == 0; }));
  EXPECT_EQ(5u, librarySong("song-4")->uintForKey("rating"));
  EXPECT_EQ("Retitled", librarySong("song-1")->title());
  EXPECT_TRUE(session()->pendingSongEdits().empty());
}

}  // namespace
}  // namespace Tulk
