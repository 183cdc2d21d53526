// Edits of a user playlist reach the session in order; the local list
// follows the rules of each edit; the record keeps the playlist across a
// reopen of the store.
#include "core/model/modifiable_playlist.h"

#include <filesystem>
#include <thread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/model/add_to_playlist_intent.h"
#include "core/model/i_playlist_intent.h"
#include "core/model/journal_entry.h"
#include "core/model/library_schema.h"
#include "core/store/document.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_session.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

// Makes a record that belongs to no document, which is enough for ModifiablePlaylist::create. The
// store test at the end passes records from Document::insert and fetch instead. The id set here is
// the "pl-1" that the session logs are compared with.
boost::shared_ptr<Base::ManagedObject> playlistRecord(std::string const& id,
                                                      std::string const& name) {
  boost::shared_ptr<Base::ManagedObject> record =
      boost::make_shared<Base::ManagedObject>(playlistEntityDescription());
  record->setValueForKey("id", Base::AttributeValue(id));
  record->setValueForKey("name", Base::AttributeValue(name));
  return record;
}

// Song id and entry id are separate on purpose: the first names the song, the second its row in
// the playlist. Using s1 for one and e1 for the other lets an expected log line such as
// "deleteSongs [e2] [s2] pl-1" show which id was sent where.
SongEntry entry(std::string const& songId, std::string const& entryId) {
  return SongEntry(FakeSong::create(songId), entryId);
}

// Keeps the order in which the list shows its rows, so a comparison checks positions as well as
// membership. This gives the playlist's own order only once the sort descriptors have been
// emptied, as the callers do right after creating the playlist.
std::vector<std::string> entryIds(ISongArray& songs) {
  std::vector<std::string> ids;
  for (SongEntry const& shown : songs.entriesCopy()) ids.push_back(shown.entryId());
  return ids;
}

// Gives each test a new session and playlist, so logs start empty and generated entry ids start
// from "entry-1". Tests call drain() on the session before they read what an edit sent or what its
// answer changed.
class ModifiablePlaylistTest : public ::testing::Test {
 protected:
  // Runs once before the tests of this fixture. The plain TEST cases below do not use the fixture,
  // so each of them calls initGlobalLocale() itself.
  static void SetUpTestSuite() { Base::initGlobalLocale(); }

  ModifiablePlaylistTest()
      : _app(FakeApp::install()),
        _session(FakeSession::create(_app)),
        _playlist(ModifiablePlaylist::create(playlistRecord("pl-1", "Road Trip"), _session)) {
    // Raw order, so the list shows the playlist's own order.
    _playlist->songArray()->setSortDescriptors(SortDescriptors());
  }
  // Opens the gate before draining, because a test that stops early on a failed ASSERT may have
  // left it closed with a call still held. _session must not be null here, so a test that drops
  // the session has to put another in its place.
  ~ModifiablePlaylistTest() override {
    _session->openGate();
    _session->drain();
  }

  // The declaration order matters: members are initialised in this order, the session is created
  // from the app, and the playlist from the session.
  boost::shared_ptr<FakeApp> _app;
  boost::shared_ptr<FakeSession> _session;
  boost::shared_ptr<ModifiablePlaylist> _playlist;
};

TEST_F(ModifiablePlaylistTest, EditsReachTheSessionInTheOrderMade) {
  // Sets the starting list as if it had been fetched. From e1 e2 e3, the add appends entry-1, the
  // removal drops e2 and the move puts e3 ahead of e1, which leaves e3 e1 entry-1.
  _playlist->setServiceEntries({entry("s1", "e1"), entry("s2", "e2"), entry("s3", "e3")});
  _playlist->addSongs({FakeSong::create("s4")});
  _playlist->removeSongs({entry("s2", "e2")});
  EXPECT_TRUE(_playlist->moveSongs({entry("s3", "e3")}, SongEntry(), entry("s1", "e1")));
  _session->drain();

  EXPECT_EQ((std::vector<std::string>{
                "addSongsToPlaylist pl-1 [s4]",
                "deleteSongs [e2] [s2] pl-1",
                "moveEntries pl-1 [e3] after= before=e1",
            }),
            _session->log());
  // "entry-1" is the id the fake session gave to the added s4. It was not part of the call, so its
  // presence shows that the answer reached the list.
  EXPECT_EQ((std::vector<std::string>{"e3", "e1", "entry-1"}), entryIds(*_playlist->songArray()));
}

TEST_F(ModifiablePlaylistTest, AddedSongsShowOnlyAfterTheSessionAnswered) {
  _playlist->setServiceEntries({entry("s1", "e1")});
  // The gate must close before the add, or the answer could arrive before the unchanged list is
  // checked.
  _session->closeGate();
  _playlist->addSongs({FakeSong::create("s2"), FakeSong::create("s3"), FakeSong::create("s4")});
  // Without this wait the next check could pass merely because the call had not yet reached the
  // session.
  ASSERT_TRUE(_session->waitForCall("addSongsToPlaylist pl-1 [s2,s3,s4]"));
  // Runs whatever is queued for the main thread, so that a row added too early would show up in
  // the check below.
  Base::MainQueue::runPending();
  EXPECT_EQ((std::vector<std::string>{"e1"}), entryIds(*_playlist->songArray()));

  _session->openGate();
  _session->drain();
  EXPECT_EQ((std::vector<std::string>{"e1", "entry-1", "entry-2", "entry-3"}),
            entryIds(*_playlist->songArray()));
  // Answered entries are paired with the songs in the order given: row 0 is e1, row 1 is s2 as
  // entry-1, and row 2 is s3 as entry-2.
  EXPECT_EQ("s3", _playlist->songArray()->entryAt(2).song()->id());
}

TEST_F(ModifiablePlaylistTest, AnAnswerWhoseCountDiffersChangesNothing) {
  // Two songs are added in each round, so the answers hold zero entries and one entry. Even the
  // one that did come back must not be shown, since there would be no telling which song it
  // belongs to.
  for (FakeSession::AddAnswer answer : {FakeSession::NoEntries, FakeSession::OneEntryShort}) {
    _session->setAddAnswer(answer);
    // Puts the list back to one row for each round, as both rounds share the fixture's playlist.
    _playlist->setServiceEntries({entry("s1", "e1")});
    _playlist->addSongs({FakeSong::create("s2"), FakeSong::create("s3")});
    _session->drain();
    EXPECT_EQ((std::vector<std::string>{"e1"}), entryIds(*_playlist->songArray())) << answer;
  }
}

TEST_F(ModifiablePlaylistTest, RemovalIsLocalAtOnceAndSkipsTheServiceWhenASongIsMissing) {
  _playlist->setServiceEntries({entry("s1", "e1"), entry("s2", "e2"), entry("s3", "e3")});
  _playlist->removeSongs({entry("s3", "e3"), entry("s1", "e1")});
  // Checked before drain(), so the rows must be gone without waiting for the session.
  EXPECT_EQ((std::vector<std::string>{"e2"}), entryIds(*_playlist->songArray()));
  _session->drain();
  // The ids go out in the order passed to removeSongs, e3 before e1, not in list order, and the
  // song ids follow the same order.
  EXPECT_EQ((std::vector<std::string>{"deleteSongs [e3,e1] [s3,s1] pl-1"}), _session->log());

  _playlist->setServiceEntries({entry("s1", "e1"), entry("s2", "e2")});
  // The second entry has an entry id but no song. Both rows still leave the list, while the whole
  // request is held back, including the part for s1 that could have been named.
  _playlist->removeSongs({entry("s1", "e1"), SongEntry(boost::shared_ptr<ISong>(), "e2")});
  _session->drain();
  EXPECT_TRUE(entryIds(*_playlist->songArray()).empty());
  // The log is not cleared between the two halves, so the single line is the deletion from the
  // first half.
  EXPECT_EQ(1u, _session->log().size());
}

// A session that keeps the playlist's edits waiting until the test says
// how the service answered each, as a session with a journal does.
class JournalSession : public FakeSession {
 public:
  // The constructor is private, which boost::make_shared could not reach, so the object is made
  // with new here.
  static boost::shared_ptr<JournalSession> create(boost::shared_ptr<IApp> const& app) {
    return boost::shared_ptr<JournalSession>(new JournalSession(app));
  }
  // Only queues the edit. Nothing is sent or answered until the test calls answerFront(), so a
  // test decides exactly how long an edit stays waiting.
  void recordPlaylistEdit(JournalEntry const& edit,
                          boost::shared_ptr<ModifiablePlaylist> const&) override {
    _waiting.push_back(edit);
  }
  // Ignores the playlist id and returns every waiting edit, so a session of this type can serve
  // only one playlist. The tests create a new pair for each case.
  std::vector<JournalEntry> waitingPlaylistEdits(std::string const&) override { return _waiting; }
  // The service answered the front entry (added: its entries for songs added).
  void answerFront(ModifiablePlaylist& playlist, bool taken,
                   std::vector<SongEntry> const& added = {}) {
    // Copied, since the erase below would leave a reference pointing at the wrong element or past
    // the end. At least one edit must be waiting: front() on an empty vector is undefined.
    JournalEntry const front = _waiting.front();
    // The edit leaves the queue before the playlist is told, so that a playlist asking for the
    // waiting edits during the update does not get the answered one again.
    _waiting.erase(_waiting.begin());
    // A taken edit is handed over to become part of the service's list. A refused one needs no
    // undo: the view is rebuilt from the service's list and the edits that remain.
    if (taken)
      playlist.editTaken(front, added);
    else
      playlist.refreshView();
  }

 private:
  explicit JournalSession(boost::shared_ptr<IApp> const& app) : FakeSession(app) {}
  // Oldest first: edits are added at the back and answered from the front.
  std::vector<JournalEntry> _waiting;
};

// What the list shows is what the service gave with the edits still
// waiting applied in order, whichever of them the service takes or refuses,
// and whatever it took before.
TEST(ModifiablePlaylistJournalTest, ShowsTheServicesListWithTheWaitingEditsApplied) {
  Base::initGlobalLocale();
  boost::shared_ptr<FakeApp> const app = FakeApp::install();
  struct Case {
    char const* name;
    bool addFirst;  // s9 added before, and taken
    bool removalTaken;
    bool moveTaken;
    std::vector<std::string> shownAtEnd;
  };
  // The base is e1 e2 e3, the removal drops e2 and the move puts e3 before e1. With only the move
  // taken, e2 returns behind them: e3 e1 e2. With only the removal taken, e3 falls back to its old
  // place: e1 e3. In the last case e9 stays at the end, because its add was taken before the two
  // refusals.
  Case const cases[] = {
      {"both taken", false, true, true, {"e3", "e1"}},
      {"removal refused, move taken", false, false, true, {"e3", "e1", "e2"}},
      {"removal taken, move refused", false, true, false, {"e1", "e3"}},
      {"both refused", false, false, false, {"e1", "e2", "e3"}},
      {"an added song taken before both refused", true, false, false, {"e1", "e2", "e3", "e9"}},
  };
  for (Case const& c : cases) {
    // A new session for each case keeps edits and answers of one case out of the next.
    boost::shared_ptr<JournalSession> const session = JournalSession::create(app);
    boost::shared_ptr<ModifiablePlaylist> const playlist =
        ModifiablePlaylist::create(playlistRecord("pl-1", "Road Trip"), session);
    playlist->songArray()->setSortDescriptors(SortDescriptors());
    playlist->setServiceEntries({entry("s1", "e1"), entry("s2", "e2"), entry("s3", "e3")});
    if (c.addFirst) {
      playlist->addSongs({FakeSong::create("s9")});
      // Shown at once, under its stand-in entry id.
      std::vector<std::string> const waiting = entryIds(*playlist->songArray());
      // Stops here on a wrong count, since the lines below index up to row 3.
      ASSERT_EQ(4u, waiting.size());
      EXPECT_EQ((std::vector<std::string>{"e1", "e2", "e3"}),
                std::vector<std::string>(waiting.begin(), waiting.begin() + 3));
      EXPECT_TRUE(JournalEntry::isWaitingId(waiting[3])) << waiting[3];
      session->answerFront(*playlist, true, {entry("s9", "e9")});
    }
    playlist->removeSongs({entry("s2", "e2")});
    EXPECT_TRUE(playlist->moveSongs({entry("s3", "e3")}, SongEntry(), entry("s1", "e1")));
    // Neither edit has been answered yet, so this is the same for every case, apart from e9.
    std::vector<std::string> shown = {"e3", "e1"};
    if (c.addFirst) shown.push_back("e9");
    EXPECT_EQ(shown, entryIds(*playlist->songArray())) << c.name;
    // A fetch meanwhile gives the same list: the waiting edits stay shown.
    playlist->setServiceEntries(playlist->serviceEntries());
    EXPECT_EQ(shown, entryIds(*playlist->songArray())) << c.name;
    // The answers follow the order of the edits: first the removal, then the move. After a refused
    // removal the move still waits and has to be applied again to a list that contains e2.
    session->answerFront(*playlist, c.removalTaken);
    session->answerFront(*playlist, c.moveTaken);
    EXPECT_EQ(c.shownAtEnd, entryIds(*playlist->songArray())) << c.name;
    // With no edit left waiting, the service's own list must equal what is shown. The ids are
    // collected here because entryIds() takes a song array, not a vector.
    EXPECT_EQ(c.shownAtEnd, [&] {
      std::vector<std::string> ids;
      for (SongEntry const& kept : playlist->serviceEntries()) ids.push_back(kept.entryId());
      return ids;
    }()) << c.name;
  }
}

// A block dropped with an anchor among its own rows (onto itself, or at
// an end) lands where the list put it in the list, in every later replay
// of the waiting move (a fetch meanwhile) and in the list the service
// gives once it has taken the move. Rows are given by their place in
// a b c d; -1 is no anchor.
TEST(ModifiablePlaylistJournalTest, AMoveAnchoredAmongItsOwnRowsLandsAlikeEverywhere) {
  Base::initGlobalLocale();
  boost::shared_ptr<FakeApp> const app = FakeApp::install();
  struct Case {
    char const* name;
    std::vector<int> moved;
    int after, before;
    std::vector<std::string> shown;
  };
  // In five of the seven cases the block already stands where it is dropped, so the order stays a
  // b c d. The other two gather separate rows: a and c dropped above a give a c b d, with b and d
  // closing up behind, and b and d dropped after a give a b d c.
  Case const cases[] = {
      {"b c dropped between b and c", {1, 2}, 1, 2, {"ea", "eb", "ec", "ed"}},
      {"b c dropped between c and d", {1, 2}, 2, 3, {"ea", "eb", "ec", "ed"}},
      {"a b dropped between a and b", {0, 1}, 0, 1, {"ea", "eb", "ec", "ed"}},
      {"a c dropped above a", {0, 2}, -1, 0, {"ea", "ec", "eb", "ed"}},
      {"b d dropped between a and b", {1, 3}, 0, 1, {"ea", "eb", "ed", "ec"}},
      {"c d dropped below d", {2, 3}, 3, -1, {"ea", "eb", "ec", "ed"}},
      {"all dropped between b and c", {0, 1, 2, 3}, 1, 2, {"ea", "eb", "ec", "ed"}},
  };
  for (Case const& c : cases) {
    boost::shared_ptr<JournalSession> const session = JournalSession::create(app);
    boost::shared_ptr<ModifiablePlaylist> const playlist =
        ModifiablePlaylist::create(playlistRecord("pl-1", "Road Trip"), session);
    playlist->songArray()->setSortDescriptors(SortDescriptors());
    std::vector<SongEntry> const rows = {entry("sa", "ea"), entry("sb", "eb"),
                                         entry("sc", "ec"), entry("sd", "ed")};
    playlist->setServiceEntries(rows);
    std::vector<SongEntry> moved;
    for (int row : c.moved) moved.push_back(rows[static_cast<std::size_t>(row)]);
    // Turns a place into an anchor. An empty SongEntry is how moveSongs() is told that there is no
    // anchor on that side.
    auto const row = [&rows](int at) {
      return at < 0 ? SongEntry() : rows[static_cast<std::size_t>(at)];
    };
    // The move must report true even where the order does not change, since it is still recorded
    // as an edit and answered below.
    EXPECT_TRUE(playlist->moveSongs(moved, row(c.after), row(c.before))) << c.name;
    EXPECT_EQ(c.shown, entryIds(*playlist->songArray())) << c.name;
    playlist->setServiceEntries(playlist->serviceEntries());  // a fetch meanwhile
    EXPECT_EQ(c.shown, entryIds(*playlist->songArray())) << c.name;
    // The move is the only waiting edit. Once taken it is no longer replayed, so the order must
    // now come from the service's list itself.
    session->answerFront(*playlist, true);
    EXPECT_EQ(c.shown, entryIds(*playlist->songArray())) << c.name;
    std::vector<std::string> base;
    for (SongEntry const& kept : playlist->serviceEntries()) base.push_back(kept.entryId());
    EXPECT_EQ(c.shown, base) << c.name;
  }
}

// Two new names while the service is away show the last; when both are
// refused the name is the service's again, and when only the first is,
// the second shows.
// Rows taken from the window while an added song still showed under its
// stand-in id, used after the service's answer gave it its own: the move
// and the removal find them, and name them to the service by their ids.
TEST(ModifiablePlaylistJournalTest, RowsTakenBeforeAnAddWasAnsweredStillMoveAndRemove) {
  Base::initGlobalLocale();
  boost::shared_ptr<FakeApp> const app = FakeApp::install();
  boost::shared_ptr<JournalSession> const session = JournalSession::create(app);
  boost::shared_ptr<ModifiablePlaylist> const playlist =
      ModifiablePlaylist::create(playlistRecord("pl-1", "Road Trip"), session);
  playlist->songArray()->setSortDescriptors(SortDescriptors());
  playlist->setServiceEntries({entry("s1", "e1"), entry("s2", "e2")});
  playlist->addSongs({FakeSong::create("s8"), FakeSong::create("s9")});
  std::vector<SongEntry> const taken = playlist->songArray()->allEntries();
  ASSERT_EQ(4u, taken.size());
  // One add of two songs is one waiting edit, so a single answer carries both entries, in the
  // order the songs were added.
  session->answerFront(*playlist, true, {entry("s8", "e8"), entry("s9", "e9")});

  ASSERT_TRUE(playlist->moveSongs({taken[3]}, SongEntry(), taken[0]));
  EXPECT_EQ((std::vector<std::string>{"e9", "e1", "e2", "e8"}), entryIds(*playlist->songArray()));
  playlist->removeSongs({taken[2]});
  EXPECT_EQ((std::vector<std::string>{"e9", "e1", "e2"}), entryIds(*playlist->songArray()));
  // The add left the queue when it was answered, so the move is at index 0 and the removal at
  // index 1.
  std::vector<JournalEntry> const sent = session->waitingPlaylistEdits("pl-1");
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ((std::vector<std::string>{"e9"}), sent[0].texts("entryIds"));
  EXPECT_EQ((std::vector<std::string>{"e8"}), sent[1].texts("entryIds"));
}

TEST(ModifiablePlaylistJournalTest, TheNameShownIsTheLastWaitingOneOrTheServices) {
  Base::initGlobalLocale();
  boost::shared_ptr<FakeApp> const app = FakeApp::install();
  struct Case {
    bool firstTaken, secondTaken;
    char const* shown;
  };
  // The service's name is A, then B and C are set in turn. If only C is refused, the taken B
  // remains. If only B is refused, C still wins as the later name. A returns only when both are
  // refused.
  for (Case const& c : {Case{false, false, "A"}, Case{false, true, "C"}, Case{true, false, "B"},
                        Case{true, true, "C"}}) {
    boost::shared_ptr<JournalSession> const session = JournalSession::create(app);
    boost::shared_ptr<ModifiablePlaylist> const playlist =
        ModifiablePlaylist::create(playlistRecord("pl-1", "A"), session);
    playlist->setServiceName("A");
    playlist->setName("B");
    playlist->setName("C");
    EXPECT_EQ("C", playlist->name());
    // The fetch still reports the old name, which must not replace a rename that is waiting.
    playlist->setServiceName("A");  // a fetch meanwhile
    EXPECT_EQ("C", playlist->name());
    session->answerFront(*playlist, c.firstTaken);
    session->answerFront(*playlist, c.secondTaken);
    EXPECT_EQ(c.shown, playlist->name()) << c.firstTaken << c.secondTaken;
  }
}

TEST_F(ModifiablePlaylistTest, MovesFollowTheAnchorRules) {
  _playlist->setServiceEntries({entry("s1", "e1"), entry("s2", "e2"), entry("s3", "e3")});
  // An anchor that is not in the list: nothing moves, nothing is sent.
  EXPECT_FALSE(_playlist->moveSongs({entry("s1", "e1")}, entry("s9", "e9"), SongEntry()));
  // No anchor with a song: to the end, and both anchors go as passed.
  EXPECT_TRUE(_playlist->moveSongs({entry("s1", "e1")}, SongEntry(), SongEntry()));
  _session->drain();
  EXPECT_EQ((std::vector<std::string>{"e2", "e3", "e1"}), entryIds(*_playlist->songArray()));
  // The log holds the second move alone, which also proves that the first, with its unknown anchor
  // e9, was never sent.
  EXPECT_EQ((std::vector<std::string>{"moveEntries pl-1 [e1] after= before="}), _session->log());
}

TEST_F(ModifiablePlaylistTest, RenameChangesTheRecordAtOnceAndReachesTheSession) {
  _playlist->setName("Night Drive");
  EXPECT_EQ("Night Drive", _playlist->name());
  // Reads the record directly, since name() alone would not show that the new name was written
  // through to it. No drain() has run yet, so the change cannot depend on the session's answer.
  EXPECT_EQ("Night Drive", _playlist->record()->valueForKey("name").toString());
  _session->drain();
  EXPECT_EQ((std::vector<std::string>{"renamePlaylist 'Night Drive' pl-1"}), _session->log());
  EXPECT_EQ("Night Drive", _playlist->name());
}

TEST_F(ModifiablePlaylistTest, RemoveAsksTheSessionWhichDropsItFromTheCategory) {
  // Lists the playlist in the session's category first. Otherwise the check for an empty category
  // at the end would prove nothing.
  _session->setUserPlaylists({_playlist});
  EXPECT_TRUE(_playlist->isRemovable());
  EXPECT_TRUE(_playlist->isRenamable());
  std::vector<boost::shared_ptr<IPlaylistIntent>> const menu = _playlist->intents();
  ASSERT_EQ(1u, menu.size());
  EXPECT_EQ("Delete", menu[0]->name());
  EXPECT_EQ("Are you sure you wish to delete Road Trip?", menu[0]->confirmationText());

  menu[0]->apply();
  // Read without a drain(), so the request must have reached the session by the time apply()
  // returns.
  EXPECT_EQ((std::vector<std::string>{"removePlaylist pl-1"}), _session->log());
  EXPECT_TRUE(static_cast<ISession&>(*_session).categoryOfType(PlaylistCategory::UserPlaylists).playlists().empty());
}

TEST_F(ModifiablePlaylistTest, DroppingSongsOffersAddingThem) {
  boost::shared_ptr<ISongIntent> const drop = _playlist->intentForSongs({entry("s1", "e1")});
  // The cast gives null both for a missing intent and for one of another type, so this one check
  // covers both.
  ASSERT_TRUE(boost::dynamic_pointer_cast<AddToPlaylistIntent>(drop));
  EXPECT_EQ("Road Trip", drop->name());
  drop->applyToEntries({entry("s1", "e1")});
  _session->drain();
  // Only the song id is sent. The entry id e1 belongs to the dragged row and does not appear in
  // the call.
  EXPECT_EQ((std::vector<std::string>{"addSongsToPlaylist pl-1 [s1]"}), _session->log());
}

TEST_F(ModifiablePlaylistTest, AfterTheSessionEndedOnlyLocalChangesRemain) {
  _playlist->setServiceEntries({entry("s1", "e1"), entry("s2", "e2")});
  boost::weak_ptr<FakeSession> weak = _session;
  boost::shared_ptr<FakeSession> session = _session;
  // Both owning pointers are dropped, so the session ends here unless something else holds it. The
  // expired() check thus also shows that the playlist does not keep its session alive.
  _session.reset();
  session.reset();
  ASSERT_TRUE(weak.expired());
  EXPECT_FALSE(_playlist->session());
  _playlist->remove();
  // No session means no answer and no entry id for s3, so it never appears in the final list. The
  // move below needs no such id and still works locally, turning e1 e2 into e2 e1.
  _playlist->addSongs({FakeSong::create("s3")});
  EXPECT_TRUE(_playlist->moveSongs({entry("s2", "e2")}, SongEntry(), entry("s1", "e1")));
  _playlist->setName("Solo");
  EXPECT_EQ("Solo", _playlist->name());
  Base::MainQueue::runPending();
  EXPECT_EQ((std::vector<std::string>{"e2", "e1"}), entryIds(*_playlist->songArray()));
  _session = FakeSession::create(_app);  // for the fixture's teardown
}

// Reopening the store gives the playlist back with its id and last name.
TEST(StoredPlaylistStoreTest, SurvivesAReopenOfTheStore) {
  Base::initGlobalLocale();
  boost::shared_ptr<FakeApp> app = FakeApp::install();
  std::string pattern = (std::filesystem::temp_directory_path() / "tulk-lists-XXXXXX").string();
  // mkdtemp() replaces the trailing X characters in place, so it needs the string's writable
  // buffer. From here on, pattern holds the name of the new directory.
  ASSERT_TRUE(mkdtemp(&pattern[0]));
  std::string const path = pattern + "/account.db";
  Base::ManagedObjectModel const model({songEntityDescription(), playlistEntityDescription()});
  Base::AttributeValues identity;
  identity.emplace("id", Base::AttributeValue("pl-7"));

  // Polls for up to 20 seconds. It sleeps between tries and does not run the main queue, so a
  // condition must be able to come true without work queued there.
  auto eventually = [](boost::function<bool()> const& condition) {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  };
  // Returns the name of the first playlist fetched, or an empty string when there is none. The
  // store holds one playlist at most here, so the first is enough.
  auto storedName = [&](Base::Document& document) {
    for (boost::shared_ptr<Base::ManagedObject> const& object : document.fetch(
             playlistEntityDescription(), Base::DbPredicate(), boost::weak_ptr<void const>()))
      return object->valueForKey("name").toString();
    return std::string();
  };

  {
    boost::shared_ptr<Base::Document> document = Base::Document::create(model);
    document->open(path);
    ASSERT_TRUE(document->isOpen());
    boost::shared_ptr<FakeSession> session = FakeSession::create(app);
    boost::shared_ptr<ModifiablePlaylist> playlist = ModifiablePlaylist::create(
        document->insert(playlistEntityDescription(), identity, session), session);
    playlist->setStoredName("Road Trip");
    playlist->setName("Night Drive");
    // Waits until the new name can be fetched from the document before the playlist and document
    // are let go.
    ASSERT_TRUE(eventually([&] { return storedName(*document) == "Night Drive"; }));
    // The owner goes first, so that the record stays.
    session.reset();
    playlist.reset();
    // Resetting the pointer may not destroy the document at once if something else still holds it.
    // The weak pointer lets the test wait until it is really gone before a second one opens the
    // same path.
    boost::weak_ptr<Base::Document> weak = document;
    document.reset();
    ASSERT_TRUE(eventually([&] { return weak.expired(); }));
  }

  boost::shared_ptr<Base::Document> document = Base::Document::create(model);
  // The old database may still be closing on its executor's thread.
  ASSERT_TRUE(eventually([&] {
    document->open(path);
    return document->isOpen();
  }));
  boost::shared_ptr<FakeSession> session = FakeSession::create(app);
  Base::Document::Objects const records =
      document->fetch(playlistEntityDescription(), Base::DbPredicate(), session);
  // Exactly one record: none would mean the playlist was lost, two that it was stored twice. It
  // also guards records[0] below.
  ASSERT_EQ(1u, records.size());
  boost::shared_ptr<ModifiablePlaylist> const playlist =
      ModifiablePlaylist::create(records[0], session);
  EXPECT_EQ("pl-7", playlist->id());
  // "Night Drive" was set after "Road Trip", so getting it back shows that the later name was the
  // one kept on disk.
  EXPECT_EQ("Night Drive", playlist->name());
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace Tulk
