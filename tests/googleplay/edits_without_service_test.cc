// The account's edits while the music service is gone (nothing listens)
// or hung (it takes requests and answers none until it wakes, when it
// applies them after all): every edit waits in the account's journal,
// shown and said to wait, and reaches the service in the order made once
// it answers, once each; an edit the service refuses is named once and
// the window shows what the service holds; window and service agree, also
// across a restart.

#include "tests/googleplay/outage_test_util.h"

namespace Tulk {
namespace {

class EditsWithoutServiceOutageTest : public EditsWithoutServiceTest,
                                      public ::testing::WithParamInterface<Outage> {};

// Ratings and tags wait (said in the window, kept in the store, still
// shown) and reach the service once it answers.
TEST_P(EditsWithoutServiceOutageTest, SongEditsWaitAndAreSentOnceTheServiceAnswers) {
  begin(GetParam());
  editSongs();
  ASSERT_TRUE(runUntil([&] { return app->sessionNoteShown(kSongEditsWaitingMessage); }));
  EXPECT_EQ(2u, session()->journal()->size());
  EXPECT_EQ(5u, librarySong("song-4")->uintForKey("rating"));
  EXPECT_EQ("Retitled", librarySong("song-1")->title());

  end(GetParam());
  ASSERT_TRUE(runUntil([&] {
    return serviceHoldsSongEdits() && session()->journal()->empty() &&
           app->sessionNoteRemoved(kSongEditsWaitingMessage);
  }));
  EXPECT_EQ(5u, librarySong("song-4")->uintForKey("rating"));
}

// Playlist and library edits made while the service is away show at once
// (songs added under stand-in entries until the service gives theirs),
// wait in the journal
// and reach the service in the order made once it answers; nothing is
// named as not taken.
TEST_P(EditsWithoutServiceOutageTest, PlaylistEditsWaitShownAndReachTheServiceInOrder) {
  begin(GetParam());
  boost::shared_ptr<IPlaylist> const mix = playlistNamed("Mix");
  std::vector<SongEntry> const entries = mix->songArray()->allEntries();
  mix->removeSongs({entries[1]});
  ASSERT_TRUE(mix->moveSongs({entries[2]}, SongEntry(), entries[0]));
  mix->addSongs({librarySong("song-3")});
  mix->setName("Evening Mix");
  playlistNamed("Short")->remove();
  session()->libraryPlaylist()->removeSongs({SongEntry(librarySong("song-5"), "song-5")});

  std::vector<ListView> const shown = {ListView{"Evening Mix", {"song-2", "song-0", "song-3"}}};
  EXPECT_TRUE(runUntil([&] { return sessionLists() == shown; }));
  EXPECT_EQ(shown, sessionLists());
  EXPECT_EQ((std::vector<std::string>{"song-0", "song-1", "song-2", "song-3", "song-4"}),
            sessionLibrary());
  ASSERT_TRUE(runUntil([&] { return app->sessionNoteShown(kSongEditsWaitingMessage); }));
  EXPECT_EQ(6u, session()->journal()->size());

  end(GetParam());
  bool const inStep = runUntil([&] {
    return session()->journal()->empty() && sessionLists() == serviceLists() &&
           sessionLibrary() == serviceLibrary() && idle();
  });
  EXPECT_TRUE(inStep);
  if (!inStep) {
    for (auto const& view : sessionLists()) ADD_FAILURE() << "session " << view;
    for (auto const& view : serviceLists()) ADD_FAILURE() << "service " << view;
  }
  EXPECT_EQ((std::vector<ListView>{ListView{"Evening Mix", {"song-2", "song-0", "song-3"}}}),
            serviceLists());
  EXPECT_EQ("", lastText());
}

INSTANTIATE_TEST_SUITE_P(Outages, EditsWithoutServiceOutageTest,
                         ::testing::Values(Outage::Gone, Outage::Hung));

// An edit made after one that got no answer is sent after it, and the
// window ends as the service does, with both.
TEST_F(EditsWithoutServiceTest, AnEditAfterOneWithoutAnswerFollowsItAndBothShow) {
  boost::shared_ptr<IPlaylist> const mix = playlistNamed("Mix");
  std::vector<SongEntry> const entries = mix->songArray()->allEntries();
  begin(Outage::Gone);
  mix->removeSongs({entries[1]});
  ASSERT_TRUE(runUntil([&] { return app->sessionNoteShown(kSongEditsWaitingMessage); }));
  end(Outage::Gone);
  ASSERT_TRUE(mix->moveSongs({entries[2]}, SongEntry(), entries[0]));
  std::vector<ListView> const both = {ListView{"Mix", {"song-2", "song-0"}},
                                      ListView{"Short", {"song-4"}}};
  EXPECT_TRUE(runUntil([&] {
    return session()->journal()->empty() && serviceLists() == both && sessionLists() == both &&
           idle();
  }));
  EXPECT_EQ(both, sessionLists());
}

// An edit the service refuses leaves the journal, is named once, and does
// not hold up the edits after it; the window shows what the service holds
// with them, songs it took before included.
TEST_F(EditsWithoutServiceTest, ARefusedEditIsNamedOnceAndTheEditsAfterItGoOn) {
  boost::shared_ptr<IPlaylist> const mix = playlistNamed("Mix");
  mix->addSongs({librarySong("song-3")});
  ASSERT_TRUE(runUntil([&] { return mix->songArray()->allEntries().size() == 4; }));
  std::vector<SongEntry> const entries = mix->songArray()->allEntries();
  service.refuseRequestsNaming(entries[1].entryId());
  service.refuseRequestsNaming("song-4");
  mix->removeSongs({entries[1]});
  ASSERT_TRUE(mix->moveSongs({entries[2]}, SongEntry(), entries[0]));
  editSongs();  // song-4's rating is refused, song-1's title taken

  std::vector<ListView> const held = {ListView{"Mix", {"song-2", "song-0", "song-1", "song-3"}},
                                      ListView{"Short", {"song-4"}}};
  EXPECT_TRUE(runUntil([&] {
    return session()->journal()->empty() && serviceLists() == held && sessionLists() == held &&
           librarySong("song-4")->uintForKey("rating") != 5 && idle();
  }));
  EXPECT_EQ(held, sessionLists());
  EXPECT_EQ("Retitled", serviceSong("song-1").title);
  EXPECT_EQ(serviceSong("song-4").rating, static_cast<int>(librarySong("song-4")->uintForKey("rating")));
  std::string const text = lastText();
  for (std::string const line : {"removing 1 song from playlist \"Mix\".", "changing rating of 1 song."}) {
    std::size_t const first = text.find(line);
    EXPECT_NE(std::string::npos, first) << text;
    EXPECT_EQ(std::string::npos, text.find(line, first + 1)) << text;
  }
}

// Two new names while the service is away: the window shows the last, and
// so does the service once it answers; when it refuses both, the window
// shows its name again and names both.
TEST_F(EditsWithoutServiceTest, TwoRenamesWhileAwayEndOnTheLastOrOnTheServicesName) {
  for (bool const refused : {false, true}) {
    boost::shared_ptr<IPlaylist> const mix = playlistNamed("Mix");
    ASSERT_TRUE(mix);
    begin(Outage::Gone);
    mix->setName("Mix B");
    mix->setName("Mix C");
    EXPECT_EQ("Mix C", mix->name());
    ASSERT_TRUE(runUntil([&] { return session()->journal()->size() == 2; }));
    if (refused) service.refuseRequestsNaming("pl-mix");
    end(Outage::Gone);
    std::string const expected = refused ? "Mix" : "Mix C";
    EXPECT_TRUE(runUntil([&] {
      return session()->journal()->empty() && mix->name() == expected &&
             sessionLists() == serviceLists() && idle();
    })) << refused << " " << mix->name();
    if (refused) {
      EXPECT_NE(std::string::npos, lastText().find("renaming playlist \"Mix\" to \"Mix B\""));
      EXPECT_NE(std::string::npos, lastText().find("renaming playlist \"Mix B\" to \"Mix C\""));
    } else {
      mix->setName("Mix");  // back for the next case
      ASSERT_TRUE(runUntil([&] { return session()->journal()->empty() && sessionLists() == serviceLists(); }));
    }
  }
}

// A refresh while the service is away puts the library's failure message
// in place of the table; the library fetched whole once the service is
// back (here after the waiting edits go) takes it away.
TEST_F(EditsWithoutServiceTest, TheLibrarysFailureMessageGoesWhenTheLibraryComesWhole) {
  auto lastCall = [&](std::string const& line) {
    std::vector<std::string> const calls = app->calls();
    auto const found = std::find(calls.rbegin(), calls.rend(), line);
    return found == calls.rend() ? -1 : static_cast<int>(calls.rend() - found);
  };
  std::string const failed = "showMessage 1";
  std::string const received = "showMessage " + std::to_string(kSongDataReceivedMessage);
  begin(Outage::Gone);
  editSongs();
  session()->refresh();
  ASSERT_TRUE(runUntil([&] { return called(failed) && idle(); }));
  EXPECT_LT(lastCall(received), lastCall(failed));
  end(Outage::Gone);
  EXPECT_TRUE(runUntil([&] {
    return session()->journal()->empty() && idle() && lastCall(received) > lastCall(failed);
  }));
  EXPECT_EQ(6u, librarySize());
}

// The sidebar's playlists sort by the names they show: a rename made while
// the service is away moves its playlist at once, a refresh that reads the
// store meanwhile does not take it back, and it stays there once the
// service takes it.
TEST_F(EditsWithoutServiceTest, APlaylistRenamedWhileAwaySortsUnderItsNewName) {
  auto shownOrder = [&] {
    std::vector<std::string> names;
    for (auto const& playlist : session()->userPlaylists()) names.push_back(playlist->name());
    return names;
  };
  ASSERT_EQ((std::vector<std::string>{"Mix", "Short"}), shownOrder());
  begin(Outage::Gone);
  playlistNamed("Mix")->setName("Tunes");
  // A refresh at once reads the store before the new name is written there.
  session()->refresh();
  EXPECT_TRUE(runUntil([&] {
    return idle() && shownOrder() == std::vector<std::string>{"Short", "Tunes"};
  })) << testing::PrintToString(shownOrder());
  end(Outage::Gone);
  ASSERT_TRUE(runUntil([&] { return session()->journal()->empty() && idle(); }));
  EXPECT_EQ((std::vector<std::string>{"Short", "Tunes"}), shownOrder());
}

// A rating whose request timed out reaches the service late, after a
// newer rating was made: the service, and the window, end on the newer.
TEST_F(EditsWithoutServiceTest, ARatingAppliedLateIsFollowedByTheNewerOne) {
  boost::shared_ptr<ISong> const song = librarySong("song-4");
  begin(Outage::Hung);
  song->setUint("rating", 5);
  song->save();
  ASSERT_TRUE(runUntil([&] { return app->sessionNoteShown(kSongEditsWaitingMessage); }));
  song->setUint("rating", 1);
  song->save();
  end(Outage::Hung);
  EXPECT_TRUE(runUntil([&] {
    return session()->journal()->empty() && serviceSong("song-4").rating == 1 && idle() &&
           !service.callsTo("loadalltracks").empty();
  }));
  EXPECT_EQ(1, serviceSong("song-4").rating);
  EXPECT_EQ(1u, librarySong("song-4")->uintForKey("rating"));
}

// A fetch that lands between a song's edit and its save loads the
// service's old values over it; once saved, the edit is shown and waits
// in the journal all the same, and the service ends with it.
TEST_F(EditsWithoutServiceTest, AFetchBetweenAnEditAndItsSaveLosesNothing) {
  struct Field {
    char const* key;
    std::string edited;
    std::function<void(ISong&)> edit;
    std::function<std::string(ISong const&)> shown;
    std::function<std::string(JournalEntry const&)> waiting;
    std::function<std::string()> held;
  };
  Field const fields[] = {
      {"rating", "5", [](ISong& song) { song.setUint("rating", 5); },
       [](ISong const& song) { return std::to_string(song.uintForKey("rating")); },
       [](JournalEntry const& entry) {
         auto const numbers = entry.numbers();
         return numbers.count("rating") ? std::to_string(numbers.at("rating")) : "";
       },
       [&] { return std::to_string(serviceSong("song-4").rating); }},
      {"title", "Retitled", [](ISong& song) { song.setString("title", "Retitled"); },
       [](ISong const& song) { return song.title(); },
       [](JournalEntry const& entry) {
         auto const strings = entry.strings();
         return strings.count("title") ? strings.at("title") : "";
       },
       [&] { return serviceSong("song-4").title; }},
  };
  boost::shared_ptr<ISong> const song = librarySong("song-4");
  for (Field const& field : fields) {
    ASSERT_NE(field.edited, field.held()) << field.key;
    field.edit(*song);
  }

  std::size_t const fetches = service.callsTo("loadalltracks").size();
  session()->refresh();
  ASSERT_TRUE(runUntil([&] {
    if (service.callsTo("loadalltracks").size() == fetches || !idle()) return false;
    for (Field const& field : fields)
      if (field.shown(*librarySong("song-4")) != field.held()) return false;
    return true;
  })) << "the fetch loads the service's values over the edit";

  begin(Outage::Gone);  // the edit waits in the journal
  song->save();
  ASSERT_EQ(1u, session()->journal()->size());
  JournalEntry const waiting = session()->journal()->entries()[0];
  EXPECT_EQ(std::vector<std::string>{"song-4"}, waiting.texts("songIds"));
  for (Field const& field : fields) {
    SCOPED_TRACE(field.key);
    EXPECT_EQ(field.edited, field.shown(*librarySong("song-4")));
    EXPECT_EQ(field.edited, field.waiting(waiting));
  }

  end(Outage::Gone);
  EXPECT_TRUE(runUntil([&] {
    if (!session()->journal()->empty() || !idle()) return false;
    for (Field const& field : fields)
      if (field.held() != field.edited) return false;
    return true;
  }));
  for (Field const& field : fields) {
    SCOPED_TRACE(field.key);
    EXPECT_EQ(field.edited, field.held());
    EXPECT_EQ(field.edited, field.shown(*librarySong("song-4")));
  }
}

// A new playlist asked for again while the first waits is refused with a
// word; the one whose request timed out and was made late shows at once,
// and is made once, and so are songs added the same way.
TEST_F(EditsWithoutServiceTest, ANewPlaylistOrSongsAddedUnderWayAreNotMadeTwice) {
  begin(Outage::Hung);
  session()->createUserPlaylist({librarySong("song-0")}, "Untitled Playlist");
  playlistNamed("Short")->addSongs({librarySong("song-5")});
  session()->createUserPlaylist({librarySong("song-0")}, "Untitled Playlist");
  EXPECT_TRUE(runUntil([&] {
    return notes()[kPlaylistBeingMadeNote].find("is still being made") != std::string::npos;
  }));
  // Asked again and again while it does not answer (the first list came
  // with the sign-in), and shown all the while.
  ASSERT_TRUE(runUntil([&] { return server.requestsTo("/music/services/loadplaylist").size() >= 4; }));
  std::vector<ListView> const waiting = sessionLists();
  EXPECT_EQ(1, std::count_if(waiting.begin(), waiting.end(), [](ListView const& view) {
              return view.name == "Untitled Playlist" &&
                     view.songIds == std::vector<std::string>{"song-0"};
            })) << testing::PrintToString(waiting);
  EXPECT_EQ(1, std::count_if(waiting.begin(), waiting.end(), [](ListView const& view) {
              return view.name == "Short" &&
                     view.songIds == std::vector<std::string>{"song-4", "song-5"};
            }));
  end(Outage::Hung);
  ASSERT_TRUE(runUntil([&] {
    for (auto const& playlist : service.playlists())
      if (playlist.name == "Untitled Playlist") return session()->journal()->empty() && idle();
    return false;
  }));
  std::size_t made = 0;
  for (auto const& playlist : service.playlists()) made += playlist.name == "Untitled Playlist";
  EXPECT_EQ(1u, made);
  // The window follows the answer taken last a moment after the journal
  // empties.
  EXPECT_TRUE(runUntil([&] {
    return session()->journal()->empty() && idle() && serviceLists() == sessionLists();
  }));
  EXPECT_EQ(0u, notes().count(kPlaylistBeingMadeNote)) << "made, so no longer being made";
  EXPECT_EQ(serviceLists(), sessionLists());
  EXPECT_EQ((std::vector<std::string>{"song-4", "song-5"}),
            [&] {
              for (auto const& view : serviceLists())
                if (view.name == "Short") return view.songIds;
              return std::vector<std::string>();
            }());
}

// A playlist made while the service is away shows at once and is edited
// there like any other: filled, renamed, a song added and removed again,
// one moved. It outlives a quit as it shows; once the service answers it is
// made once, with those edits, and window and store hold it under the id
// the service gave.
TEST_F(EditsWithoutServiceTest, APlaylistMadeWhileAwayIsShownEditedAndMadeOnce) {
  std::vector<ListView> made = serviceLists();
  made.push_back(ListView{"Road Trip", {"song-5", "song-0"}});
  std::sort(made.begin(), made.end(),
            [](ListView const& a, ListView const& b) { return a.name < b.name; });
  begin(Outage::Gone);
  session()->createUserPlaylist({librarySong("song-0")}, "Road");
  ASSERT_TRUE(runUntil([&] { return static_cast<bool>(playlistNamed("Road")); }));
  boost::shared_ptr<IPlaylist> const road = playlistNamed("Road");
  EXPECT_TRUE(JournalEntry::isWaitingId(road->id())) << road->id();
  road->addSongs({librarySong("song-3"), librarySong("song-5")});
  road->setName("Road Trip");
  std::vector<SongEntry> const shown = road->songArray()->allEntries();
  ASSERT_EQ(3u, shown.size());
  road->removeSongs({shown[1]});
  ASSERT_TRUE(road->moveSongs({shown[2]}, SongEntry(), shown[0]));
  EXPECT_EQ(made, sessionLists());

  Base::Document::flushAllDocuments();
  restart();
  begin(Outage::Gone);
  googlePlay->restore();
  EXPECT_TRUE(runUntil([&] { return librarySize() > 0 && sessionLists() == made; }))
      << testing::PrintToString(sessionLists());
  // Said to wait from the start, not only once another edit is made.
  EXPECT_TRUE(runUntil([&] { return notes().count(kSongEditsWaitingMessage) == 1; }));

  end(Outage::Gone);
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && session()->journal()->empty() &&
           idle() && serviceLists() == made;
  })) << testing::PrintToString(serviceLists());
  EXPECT_EQ(1u, server.requestsTo("/music/services/createplaylist").size());
  EXPECT_TRUE(runUntil([&] { return sessionLists() == made; }));
  boost::shared_ptr<IPlaylist> const trip = playlistNamed("Road Trip");
  ASSERT_TRUE(trip);
  EXPECT_FALSE(JournalEntry::isWaitingId(trip->id())) << trip->id();
  Base::Document::flushAllDocuments();
  EXPECT_EQ(namesOf(made), storedPlaylistNames());
  EXPECT_EQ("", lastText());
  EXPECT_EQ(0u, notes().count(kSongEditsWaitingMessage));
}

// What the sidebar and a playlist's list are given, at each change, on the
// thread that changes them.
struct SeenChanges {
  boost::mutex mutex;
  std::vector<std::vector<std::string>> names;
  std::vector<std::vector<std::string>> lists;
};

class RunAtOnce : public Base::IExecutor {
 public:
  void addTask(Base::Task const& task) override { task(); }
  void addTaskAndWait(Base::Task const& task) override { task(); }
};

// A new playlist renamed and reordered while the service is away goes on
// showing its waiting edits as the service's answer gives it its id: the
// sidebar never again shows the name it was made with, nor its list the
// order it was made in.
TEST_F(EditsWithoutServiceTest, ANewPlaylistShowsItsWaitingEditsThroughTakingItsId) {
  begin(Outage::Gone);
  session()->createUserPlaylist({librarySong("song-0"), librarySong("song-1")}, "Road");
  ASSERT_TRUE(runUntil([&] { return static_cast<bool>(playlistNamed("Road")); }));
  boost::shared_ptr<IPlaylist> const road = playlistNamed("Road");
  road->setName("Road Trip");
  std::vector<SongEntry> const rows = road->songArray()->allEntries();
  ASSERT_EQ(2u, rows.size());
  ASSERT_TRUE(road->moveSongs({rows[1]}, SongEntry(), rows[0]));
  std::vector<std::string> const order = {"song-1", "song-0"};

  auto const seen = boost::make_shared<SeenChanges>();
  boost::shared_ptr<Base::IExecutor> const atOnce = boost::make_shared<RunAtOnce>();
  boost::weak_ptr<GooglePlaySessionImpl> const weak = session();
  auto const names = session()->categoriesChanged().connect(
      [seen, weak] {
        boost::shared_ptr<GooglePlaySessionImpl> const shown = weak.lock();
        if (!shown) return;
        std::vector<std::string> given;
        for (auto const& playlist : shown->userPlaylists()) given.push_back(playlist->name());
        boost::lock_guard<boost::mutex> lock(seen->mutex);
        seen->names.push_back(given);
      },
      atOnce);
  boost::shared_ptr<ISongArray> const list = road->songArray();
  boost::weak_ptr<ISongArray> const weakList = list;
  auto const lists = list->changedSignal().connect(
      [seen, weakList] {
        boost::shared_ptr<ISongArray> const shown = weakList.lock();
        if (!shown) return;
        std::vector<std::string> given;
        for (SongEntry const& entry : shown->allEntries()) given.push_back(entry.song()->id());
        boost::lock_guard<boost::mutex> lock(seen->mutex);
        seen->lists.push_back(given);
      },
      atOnce);

  end(Outage::Gone);
  ASSERT_TRUE(runUntil([&] {
    return session()->journal()->empty() && idle() && !JournalEntry::isWaitingId(road->id());
  }));
  session()->dataExecutor().addTaskAndWait([] {});
  EXPECT_EQ("Road Trip", road->name());
  EXPECT_EQ(order, [&] {
    std::vector<std::string> ids;
    for (SongEntry const& entry : list->allEntries()) ids.push_back(entry.song()->id());
    return ids;
  }());
  EXPECT_EQ((std::vector<ListView>{ListView{"Mix", {"song-0", "song-1", "song-2"}},
                                   ListView{"Road Trip", order}, ListView{"Short", {"song-4"}}}),
            serviceLists());
  boost::lock_guard<boost::mutex> lock(seen->mutex);
  for (std::vector<std::string> const& given : seen->names)
    EXPECT_EQ(given.end(), std::find(given.begin(), given.end(), "Road"))
        << testing::PrintToString(given);
  for (std::vector<std::string> const& given : seen->lists)
    EXPECT_EQ(order, given);
}

// A new playlist deleted before the main thread has run again (the sidebar
// showed it on another list's change) stays away: from the window, the
// service and the store.
TEST_F(EditsWithoutServiceTest, ANewPlaylistDeletedAtOnceStaysAway) {
  std::vector<ListView> const before = serviceLists();
  session()->createUserPlaylist({librarySong("song-3")}, "Brief");
  session()->playlistsChanged();
  session()->dataExecutor().addTaskAndWait([] {});
  boost::shared_ptr<IPlaylist> const brief = playlistNamed("Brief");
  ASSERT_TRUE(brief);
  brief->remove();
  ASSERT_TRUE(runUntil([&] { return session()->journal()->empty() && idle(); }));
  session()->dataExecutor().addTaskAndWait([] {});
  EXPECT_TRUE(runUntil([&] { return sessionLists() == before; }, std::chrono::seconds(5)))
      << testing::PrintToString(sessionLists());
  EXPECT_EQ(before, serviceLists());
  Base::Document::flushAllDocuments();
  EXPECT_EQ(namesOf(before), storedPlaylistNames());
}

// A playlist the service refuses to make leaves the window and the store,
// the edits made to it meanwhile are not sent, and the refusal is named.
TEST_F(EditsWithoutServiceTest, APlaylistTheServiceRefusesToMakeLeavesWithItsEdits) {
  std::vector<ListView> const before = serviceLists();
  service.refuseRequestsNaming("Refused List");
  begin(Outage::Gone);
  session()->createUserPlaylist({librarySong("song-0")}, "Refused List");
  ASSERT_TRUE(runUntil([&] { return static_cast<bool>(playlistNamed("Refused List")); }));
  playlistNamed("Refused List")->addSongs({librarySong("song-3")});
  playlistNamed("Refused List")->setName("Still Refused");
  end(Outage::Gone);
  ASSERT_TRUE(runUntil([&] {
    return session()->journal()->empty() && idle() && !playlistNamed("Still Refused");
  })) << testing::PrintToString(sessionLists());
  EXPECT_EQ(before, serviceLists());
  EXPECT_EQ(before, sessionLists());
  EXPECT_TRUE(server.requestsTo("/music/services/addtoplaylist").empty());
  EXPECT_TRUE(server.requestsTo("/music/services/editplaylist").empty());
  EXPECT_NE(std::string::npos, lastText().find("creating playlist \"Refused List\"")) << lastText();
  Base::Document::flushAllDocuments();
  EXPECT_EQ(namesOf(before), storedPlaylistNames());
}

// The notes are the session's: signed out or replaced by another session,
// it takes them all away at once, and an edit of it that the service takes
// only afterwards says nothing, in the next session neither, while that
// one shows what the service holds.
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
    std::string const late = std::string(c.what) + " PENDING";
    // A rename refused: the session's note names it.
    service.refuseRequestsNaming(std::string(c.what) + " refused");
    playlistWithId("pl-mix")->setName(std::string(c.what) + " refused");
    ASSERT_TRUE(runUntil([&] { return notes()[kEditsNotTakenNote].find("refused") != std::string::npos; }));
    // A rename the service holds without an answer while the session goes.
    Standin::Fault hold;
    hold.stallBeforeHeaders = true;
    server.setFault(editPlaylist, hold);
    std::size_t const sent = server.requestsTo(editPlaylist).size();
    playlistWithId("pl-mix")->setName(late);
    ASSERT_TRUE(runUntil([&] { return server.requestsTo(editPlaylist).size() > sent; }));
    server.clearFault(editPlaylist);
    c.takeAway();
    ASSERT_TRUE(runUntil([&] { return called("endSessionNotes " + std::to_string(takenNotes)); }));
    EXPECT_TRUE(app->sessionNotes(takenNotes).empty());
    // The service takes it late.
    server.releaseStalls();
    ASSERT_TRUE(runUntil([&] {
      for (auto const& playlist : service.playlists())
        if (playlist.id == "pl-mix") return playlist.name == late;
      return false;
    }));
    if (googlePlay->state() != GooglePlayService::Connecting &&
        googlePlay->state() != GooglePlayService::Connected)
      googlePlay->connect();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && session() != taken &&
             idle() && librarySize() == 6;
    }));
    session()->refresh();
    // The new session may have found the rename still waiting; its note
    // goes once the late answer empties the journal.
    EXPECT_TRUE(runUntil([&] {
      return playlistNamed(late) && session()->journal()->empty() && idle() &&
             notes().count(kSongEditsWaitingMessage) == 0;
    }));
    EXPECT_EQ(notes().count(kEditsNotTakenNote), 0u) << notes()[kEditsNotTakenNote];
    EXPECT_TRUE(app->sessionNotes(takenNotes).empty()) << "said after the session ended";
  }
}

// An answer that comes as the account signs out, between its edit leaving
// the journal and the store showing it, is in the store before that
// closes: signed in again as the account, the window shows it from the
// store while the service holds the playlists back.
TEST_F(EditsWithoutServiceTest, AnAnswerTakenAsTheAccountSignsOutIsStoredForTheNextSignIn) {
  struct Case {
    char const* what;
    JournalEntry::Kind kind;
    std::function<void()> edit;
    ListView made;
  } const cases[] = {
      {"songs added", JournalEntry::PlaylistAdd,
       [&] { playlistWithId("pl-short")->addSongs({librarySong("song-5")}); },
       ListView{"Short", {"song-4", "song-5"}}},
      {"a new playlist", JournalEntry::PlaylistCreate,
       [&] { session()->createUserPlaylist({librarySong("song-3")}, "Fresh"); },
       ListView{"Fresh", {"song-3"}}},
  };
  std::vector<ListView> expected = sessionLists();
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    boost::shared_ptr<GooglePlaySessionImpl> const signedOut = session();
    boost::shared_ptr<EditJournal> const journal = signedOut->journal();
    boost::weak_ptr<Base::Document> const store = signedOut->document();
    // The sign-out comes as the entry leaves the journal, before the
    // answer is shown. Nothing is waited for here: the store's closing
    // waits for the answer being shown, which this listener is part of.
    auto const signingOut = boost::make_shared<std::atomic<bool>>(false);
    JournalEntry::Kind const kind = c.kind;
    boost::weak_ptr<GooglePlayService> const signIn = googlePlay;
    journal->setSettledListener(this, [=](JournalEntry const& entry, bool taken) {
      boost::shared_ptr<GooglePlayService> const service = signIn.lock();
      if (!taken || entry.kind != kind || !service || signingOut->exchange(true)) return;
      service->disconnect();
    });
    c.edit();
    ASSERT_TRUE(runUntil([&] {
      boost::shared_ptr<Base::Document> const open = store.lock();
      return *signingOut && journal->empty() &&
             googlePlay->state() == GooglePlayService::Disconnected && (!open || !open->isOpen());
    }));
    journal->setSettledListener(this, EditJournal::Settled());
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [&](ListView const& view) { return view.name == c.made.name; }),
                   expected.end());
    expected.push_back(c.made);
    std::sort(expected.begin(), expected.end(),
              [](ListView const& a, ListView const& b) { return a.name < b.name; });
    ASSERT_EQ(expected, serviceLists());

    Standin::Fault hold;
    hold.stallBeforeHeaders = true;
    server.setFault("/music/services/loadplaylist", hold);
    googlePlay->connect();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && session() != signedOut &&
             librarySize() == 6;
    }));
    EXPECT_TRUE(runUntil([&] { return sessionLists() == expected; }, std::chrono::seconds(10)))
        << testing::PrintToString(sessionLists());
    server.clearFault("/music/services/loadplaylist");
    server.releaseStalls();
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    session()->refresh();
    ASSERT_TRUE(runUntil([&] { return idle() && sessionLists() == expected; }));
  }
}

// A new playlist deleted while it was being made, made by the service only
// as the account signed out: the next sign-in as the account does not show
// it while its deletion waits, and then deletes it.
TEST_F(EditsWithoutServiceTest, APlaylistDeletedWhileBeingMadeStaysAwayAtTheNextSignIn) {
  std::vector<ListView> const before = serviceLists();
  std::string const create = "/music/services/createplaylist";
  Standin::Fault hold;
  hold.stallBeforeHeaders = true;
  server.setFault(create, hold);
  session()->createUserPlaylist({librarySong("song-3")}, "Brief");
  ASSERT_TRUE(runUntil([&] {
    return playlistNamed("Brief") && !server.requestsTo(create).empty();
  }));
  playlistNamed("Brief")->remove();
  boost::shared_ptr<EditJournal> const journal = session()->journal();
  ASSERT_EQ(2u, journal->size());
  boost::weak_ptr<Base::Document> const store = session()->document();
  googlePlay->disconnect();
  server.clearFault(create);
  server.releaseStalls();
  // Taken after the sign-out, and settled in the store before it closed:
  // the deletion waits.
  ASSERT_TRUE(runUntil([&] {
    boost::shared_ptr<Base::Document> const open = store.lock();
    std::vector<JournalEntry> const entries = journal->entries();
    return (!open || !open->isOpen()) && entries.size() == 1 &&
           entries.front().kind == JournalEntry::PlaylistDelete;
  }));

  std::string const remove = "/music/services/deleteplaylist";
  std::string const load = "/music/services/loadplaylist";
  server.setFault(remove, hold);
  server.setFault(load, hold);
  googlePlay->connect();
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && librarySize() == 6 &&
           !server.requestsTo(remove).empty();
  }));
  EXPECT_TRUE(runUntil([&] { return sessionLists() == before; }, std::chrono::seconds(10)))
      << testing::PrintToString(sessionLists());
  server.clearFault(remove);
  server.clearFault(load);
  server.releaseStalls();
  ASSERT_TRUE(runUntil([&] { return journal->empty() && idle(); }));
  session()->refresh();
  ASSERT_TRUE(runUntil([&] { return idle() && serviceLists() == before; }))
      << testing::PrintToString(serviceLists());
  EXPECT_EQ(before, sessionLists());
  Base::Document::flushAllDocuments();
  EXPECT_EQ(namesOf(before), storedPlaylistNames());
}

// A playlist deletion the service answers only after the sign-out, then a
// quit: the answer is in the store before it closes, so the next start
// neither sends the deletion again nor shows the playlist.
TEST_F(EditsWithoutServiceTest, AnAnswerAfterASignOutOutlivesAQuit) {
  std::string const remove = "/music/services/deleteplaylist";
  Standin::Fault hold;
  hold.stallBeforeHeaders = true;
  server.setFault(remove, hold);
  playlistWithId("pl-short")->remove();
  ASSERT_TRUE(runUntil([&] { return !server.requestsTo(remove).empty(); }));
  boost::weak_ptr<Base::Document> const store = session()->document();
  googlePlay->disconnect();
  server.clearFault(remove);
  server.releaseStalls();
  ASSERT_TRUE(runUntil([&] {
    boost::shared_ptr<Base::Document> const open = store.lock();
    return (!open || !open->isOpen()) && service.playlists().size() == 1;
  }));

  restart();
  googlePlay->connect();
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && idle() && librarySize() == 6 &&
           sessionLists().size() == 1;
  }));
  EXPECT_EQ(1u, server.requestsTo(remove).size());
  EXPECT_FALSE(playlistWithId("pl-short"));
  EXPECT_TRUE(session()->journal()->empty());
  EXPECT_EQ(0u, notes().count(kEditsNotTakenNote)) << notes()[kEditsNotTakenNote];
}

// An edit made with the service gone, then a quit: the next start (the
// service back) sends it and shows it, not the service's old values.
TEST_F(EditsWithoutServiceTest, SongEditsOutliveAQuitAndAreSentAtTheNextStart) {
  begin(Outage::Gone);
  editSongs();
  ASSERT_TRUE(runUntil([&] { return app->sessionNoteShown(kSongEditsWaitingMessage); }));
  Base::Document::flushAllDocuments();
  EXPECT_EQ(2u, session()->document()
                    ->fetch(EditJournal::entity(), Base::DbPredicate(),
                            boost::weak_ptr<void const>())
                    .size());

  restart();
  end(Outage::Gone);
  googlePlay->restore();
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && idle() && librarySize() == 6 &&
           serviceHoldsSongEdits();
  }));
  EXPECT_EQ(5u, librarySong("song-4")->uintForKey("rating"));
  EXPECT_EQ("Retitled", librarySong("song-1")->title());
  EXPECT_TRUE(session()->journal()->empty());
}

// A song the service no longer holds (removed elsewhere, or by an answer
// that came after its session ended) leaves the store with the next full
// fetch: the next start does not show it again.
TEST_F(EditsWithoutServiceTest, SongsTheServiceNoLongerHoldsLeaveTheStoreWithTheNextFetch) {
  std::vector<Standin::ServiceSong> library = service.library();
  library.erase(library.begin() + 2);
  service.setLibrary(library, 100);
  session()->refresh();
  ASSERT_TRUE(runUntil([&] { return librarySize() == 5 && idle(); }));
  Base::Document::flushAllDocuments();
  EXPECT_EQ(5u, storedLibrarySongs());

  // The stored library, shown while the service holds its answer back.
  service.holdBackPage(1);
  restart();
  googlePlay->restore();
  ASSERT_TRUE(runUntil([&] { return librarySize() > 0; }));
  EXPECT_EQ(5u, librarySize());
  EXPECT_FALSE(librarySong("song-2"));
  service.releasePages();
}

// Started from the stored sign-in while the service does not answer, the
// stored library takes a rename, a rating and a title. The service comes
// back within milliseconds of them, or answers for a while before the
// sign-in comes: nothing goes out before the sign-in, each edit reaches
// the service once under it, and none is named as not taken.
TEST_F(EditsWithoutServiceTest, EditsMadeBeforeTheStoredSignInWaitForIt) {
  struct Case {
    char const* what;
    // Between two looks whether the service answers again.
    std::chrono::milliseconds probeWait;
    // The service comes back right after the edits, before they have been
    // tried against it gone.
    bool atOnce;
    std::string name;
    unsigned rating;
    std::string title;
  } const cases[] = {
      {"back within milliseconds", std::chrono::milliseconds(50), true, "Mix Evening", 5,
       "Retitled"},
      {"answering before the sign-in", std::chrono::seconds(3), false, "Mix Night", 1,
       "Renamed"},
  };
  auto callsNaming = [&](std::string const& method, std::string const& text) {
    int count = 0;
    for (Standin::ServiceCall const& call : service.callsTo(method))
      count += Json::FastWriter().write(call.params).find(text) != std::string::npos;
    return count;
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    patience.retryAfter = c.probeWait;
    Base::Document::flushAllDocuments();
    restart();
    begin(Outage::Gone);
    googlePlay->restore();
    ASSERT_TRUE(runUntil([&] {
      return session() && librarySize() == 6 && playlistWithId("pl-mix") &&
             notes().count(kServiceUnreachableMessage) == 1;
    }));
    service.clear();
    playlistWithId("pl-mix")->setName(c.name);
    boost::shared_ptr<ISong> const rated = librarySong("song-4");
    rated->setUint("rating", c.rating);
    rated->save();
    boost::shared_ptr<ISong> const retitled = librarySong("song-1");
    retitled->setString("title", c.title);
    retitled->save();
    if (!c.atOnce) {
      ASSERT_TRUE(runUntil([&] { return notes().count(kSongEditsWaitingMessage) == 1; }));
    }
    end(Outage::Gone);

    bool const taken = runUntil(
        [&] {
          return googlePlay->state() == GooglePlayService::Connected &&
                 session()->journal()->empty() && idle() &&
                 serviceSong("song-4").rating == static_cast<int>(c.rating) &&
                 serviceSong("song-1").title == c.title &&
                 serviceName("pl-mix") == c.name;
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(taken) << lastText();
    EXPECT_EQ("", lastText());
    for (std::string const& problem : service.problems()) ADD_FAILURE() << problem;
    EXPECT_EQ(1, callsNaming("editplaylist", c.name));
    EXPECT_EQ(1, callsNaming("modifyentries", "song-4"));
    EXPECT_EQ(1, callsNaming("modifyentries", "song-1"));
    ASSERT_TRUE(runUntil([&] { return sessionLists() == serviceLists(); }));
    EXPECT_EQ(c.name, playlistWithId("pl-mix")->name());
    EXPECT_EQ(c.title, librarySong("song-1")->title());
    if (!taken) return;
  }
}

// The service's answer that a request was not signed in (here its sign-in
// was revoked before its hour) is no answer: the edit waits, the sign-in is
// renewed, and the edit reaches the service under the new one, not named
// as not taken.
TEST_F(EditsWithoutServiceTest, ANotSignedInAnswerKeepsTheEditWaitingAndRenewsTheSignIn) {
  int const signIns = service.formSignIns();
  service.revokeSignIns();
  service.clear();
  playlistWithId("pl-mix")->setName("Mix Renewed");
  EXPECT_TRUE(runUntil(
      [&] {
        return service.formSignIns() > signIns && session()->journal()->empty() && idle() &&
               serviceName("pl-mix") == "Mix Renewed";
      },
      std::chrono::seconds(20)));
  EXPECT_EQ("Mix Renewed", playlistWithId("pl-mix")->name());
  EXPECT_EQ("", lastText());
  std::vector<Standin::ServiceCall> const sent = service.callsTo("editplaylist");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ("", sent.front().account) << "the first went under the revoked sign-in";
  EXPECT_EQ(kAccount, sent.back().account);
}

// A library of the demo's size, every song of it dropped onto a playlist
// while the service is away: once it is back it takes them all, as the
// service does, in one request far longer than a form's usual limit.
class WholeLibraryEditsTest : public EditsWithoutServiceTest {
 protected:
  void fillService() override {
    service.setLibrary(Standin::MusicService::makeLibrary(2400), 500);
    service.addPlaylist("pl-short", "Short", {"song-4"});
  }
};

TEST_F(WholeLibraryEditsTest, TheWholeLibraryAddedToAPlaylistReachesTheService) {
  std::vector<boost::shared_ptr<ISong>> songs;
  for (SongEntry const& entry : session()->libraryPlaylist()->songArray()->allEntries())
    songs.push_back(entry.song());
  ASSERT_EQ(2400u, songs.size());
  begin(Outage::Gone);
  playlistWithId("pl-short")->addSongs(songs);
  ASSERT_TRUE(runUntil([&] { return app->sessionNoteShown(kSongEditsWaitingMessage); }));
  end(Outage::Gone);
  ASSERT_TRUE(runUntil([&] { return session()->journal()->empty() && idle(); }));
  EXPECT_EQ(0u, notes().count(kEditsNotTakenNote)) << notes()[kEditsNotTakenNote];
  ASSERT_EQ(1u, service.playlists().size());
  EXPECT_EQ(2401u, service.playlists().front().songIds.size());
  EXPECT_EQ(2401u, playlistWithId("pl-short")->songArray()->count());
}

}  // namespace
}  // namespace Tulk
