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
#include "core/model/library_schema.h"
#include "core/store/document.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_session.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

boost::shared_ptr<Base::ManagedObject> playlistRecord(std::string const& id,
                                                      std::string const& name) {
  boost::shared_ptr<Base::ManagedObject> record =
      boost::make_shared<Base::ManagedObject>(playlistEntityDescription());
  record->setValueForKey("id", Base::AttributeValue(id));
  record->setValueForKey("name", Base::AttributeValue(name));
  return record;
}

SongEntry entry(std::string const& songId, std::string const& entryId) {
  return SongEntry(FakeSong::create(songId), entryId);
}

std::vector<std::string> entryIds(ISongArray& songs) {
  std::vector<std::string> ids;
  for (SongEntry const& shown : songs.entriesCopy()) ids.push_back(shown.entryId());
  return ids;
}

class ModifiablePlaylistTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }

  ModifiablePlaylistTest()
      : _app(FakeApp::install()),
        _session(FakeSession::create(_app)),
        _playlist(ModifiablePlaylist::create(playlistRecord("pl-1", "Road Trip"), _session)) {
    // Raw order, so the list shows the playlist's own order.
    _playlist->songArray()->setSortDescriptors(SortDescriptors());
  }
  ~ModifiablePlaylistTest() override {
    _session->openGate();
    _session->drain();
  }

  boost::shared_ptr<FakeApp> _app;
  boost::shared_ptr<FakeSession> _session;
  boost::shared_ptr<ModifiablePlaylist> _playlist;
};

TEST_F(ModifiablePlaylistTest, EditsReachTheSessionInTheOrderMade) {
  _playlist->setEntries({entry("s1", "e1"), entry("s2", "e2"), entry("s3", "e3")});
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
  EXPECT_EQ((std::vector<std::string>{"e3", "e1", "entry-1"}), entryIds(*_playlist->songArray()));
}

TEST_F(ModifiablePlaylistTest, AddedSongsShowOnlyAfterTheSessionAnswered) {
  _playlist->setEntries({entry("s1", "e1")});
  _session->closeGate();
  _playlist->addSongs({FakeSong::create("s2"), FakeSong::create("s3"), FakeSong::create("s4")});
  ASSERT_TRUE(_session->waitForCall("addSongsToPlaylist pl-1 [s2,s3,s4]"));
  Base::MainQueue::runPending();
  EXPECT_EQ((std::vector<std::string>{"e1"}), entryIds(*_playlist->songArray()));

  _session->openGate();
  _session->drain();
  EXPECT_EQ((std::vector<std::string>{"e1", "entry-1", "entry-2", "entry-3"}),
            entryIds(*_playlist->songArray()));
  EXPECT_EQ("s3", _playlist->songArray()->entryAt(2).song()->id());
}

TEST_F(ModifiablePlaylistTest, AnAnswerWhoseCountDiffersChangesNothing) {
  for (FakeSession::AddAnswer answer : {FakeSession::NoEntries, FakeSession::OneEntryShort}) {
    _session->setAddAnswer(answer);
    _playlist->setEntries({entry("s1", "e1")});
    _playlist->addSongs({FakeSong::create("s2"), FakeSong::create("s3")});
    _session->drain();
    EXPECT_EQ((std::vector<std::string>{"e1"}), entryIds(*_playlist->songArray())) << answer;
  }
}

TEST_F(ModifiablePlaylistTest, RemovalIsLocalAtOnceAndSkipsTheServiceWhenASongIsMissing) {
  _playlist->setEntries({entry("s1", "e1"), entry("s2", "e2"), entry("s3", "e3")});
  _playlist->removeSongs({entry("s3", "e3"), entry("s1", "e1")});
  EXPECT_EQ((std::vector<std::string>{"e2"}), entryIds(*_playlist->songArray()));
  _session->drain();
  EXPECT_EQ((std::vector<std::string>{"deleteSongs [e3,e1] [s3,s1] pl-1"}), _session->log());

  _playlist->setEntries({entry("s1", "e1"), entry("s2", "e2")});
  _playlist->removeSongs({entry("s1", "e1"), SongEntry(boost::shared_ptr<ISong>(), "e2")});
  _session->drain();
  EXPECT_TRUE(entryIds(*_playlist->songArray()).empty());
  EXPECT_EQ(1u, _session->log().size());
}

// A removal and a move made on top of it: when the service takes neither,
// the list goes back to what it held before both, and each is named to the
// session; when it takes both, the list stays as edited.
TEST_F(ModifiablePlaylistTest, EditsTheServiceDoesNotTakeAreUndone) {
  struct Case {
    bool taken;
    std::vector<std::string> shown;
    std::size_t reports;
  };
  for (Case const& c : {Case{false, {"e1", "e2", "e3"}, 2}, Case{true, {"e3", "e1"}, 0}}) {
    _playlist->setEntries({entry("s1", "e1"), entry("s2", "e2"), entry("s3", "e3")});
    _session->setEditsTaken(c.taken);
    std::size_t const logged = _session->log().size();
    _playlist->removeSongs({entry("s2", "e2")});
    EXPECT_TRUE(_playlist->moveSongs({entry("s3", "e3")}, SongEntry(), entry("s1", "e1")));
    EXPECT_EQ((std::vector<std::string>{"e3", "e1"}), entryIds(*_playlist->songArray()));
    _session->drain();
    EXPECT_EQ(c.shown, entryIds(*_playlist->songArray())) << c.taken;
    std::vector<std::string> const log = _session->log();
    std::vector<std::string> reports;
    for (std::size_t i = logged; i < log.size(); ++i)
      if (log[i].compare(0, 18, "reportEditNotTaken") == 0) reports.push_back(log[i]);
    ASSERT_EQ(c.reports, reports.size()) << c.taken;
    if (!c.taken) {
      EXPECT_NE(std::string::npos, reports[0].find("\"Road Trip\": 1 song removed"));
      EXPECT_NE(std::string::npos, reports[1].find("\"Road Trip\": the songs moved"));
    }
  }
}

TEST_F(ModifiablePlaylistTest, MovesFollowTheAnchorRules) {
  _playlist->setEntries({entry("s1", "e1"), entry("s2", "e2"), entry("s3", "e3")});
  // An anchor that is not in the list: nothing moves, nothing is sent.
  EXPECT_FALSE(_playlist->moveSongs({entry("s1", "e1")}, entry("s9", "e9"), SongEntry()));
  // No anchor with a song: to the end, and both anchors go as passed.
  EXPECT_TRUE(_playlist->moveSongs({entry("s1", "e1")}, SongEntry(), SongEntry()));
  _session->drain();
  EXPECT_EQ((std::vector<std::string>{"e2", "e3", "e1"}), entryIds(*_playlist->songArray()));
  EXPECT_EQ((std::vector<std::string>{"moveEntries pl-1 [e1] after= before="}), _session->log());
}

TEST_F(ModifiablePlaylistTest, RenameChangesTheRecordFirstAndAsksOnTheCallingThread) {
  _playlist->setName("Night Drive");
  EXPECT_EQ("Night Drive", _playlist->name());
  EXPECT_EQ("Night Drive", _playlist->record()->valueForKey("name").toString());
  // Synchronous: logged before any executor ran.
  EXPECT_EQ((std::vector<std::string>{"renamePlaylist 'Night Drive' pl-1"}), _session->log());
}

TEST_F(ModifiablePlaylistTest, RemoveAsksTheSessionWhichDropsItFromTheCategory) {
  _session->setUserPlaylists({_playlist});
  EXPECT_TRUE(_playlist->isRemovable());
  EXPECT_TRUE(_playlist->isRenamable());
  std::vector<boost::shared_ptr<IPlaylistIntent>> const menu = _playlist->intents();
  ASSERT_EQ(1u, menu.size());
  EXPECT_EQ("Delete", menu[0]->name());
  EXPECT_EQ("Are you sure you wish to delete Road Trip?", menu[0]->confirmationText());

  menu[0]->apply();
  EXPECT_EQ((std::vector<std::string>{"removePlaylist pl-1"}), _session->log());
  EXPECT_TRUE(static_cast<ISession&>(*_session).categoryOfType(PlaylistCategory::UserPlaylists).playlists().empty());
}

TEST_F(ModifiablePlaylistTest, DroppingSongsOffersAddingThem) {
  boost::shared_ptr<ISongIntent> const drop = _playlist->intentForSongs({entry("s1", "e1")});
  ASSERT_TRUE(boost::dynamic_pointer_cast<AddToPlaylistIntent>(drop));
  EXPECT_EQ("Road Trip", drop->name());
  drop->applyToEntries({entry("s1", "e1")});
  _session->drain();
  EXPECT_EQ((std::vector<std::string>{"addSongsToPlaylist pl-1 [s1]"}), _session->log());
}

TEST_F(ModifiablePlaylistTest, AfterTheSessionEndedOnlyLocalChangesRemain) {
  _playlist->setEntries({entry("s1", "e1"), entry("s2", "e2")});
  boost::weak_ptr<FakeSession> weak = _session;
  boost::shared_ptr<FakeSession> session = _session;
  _session.reset();
  session.reset();
  ASSERT_TRUE(weak.expired());
  EXPECT_FALSE(_playlist->session());
  _playlist->remove();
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
  ASSERT_TRUE(mkdtemp(&pattern[0]));
  std::string const path = pattern + "/account.db";
  Base::ManagedObjectModel const model({songEntityDescription(), playlistEntityDescription()});
  Base::AttributeValues identity;
  identity.emplace("id", Base::AttributeValue("pl-7"));

  auto eventually = [](boost::function<bool()> const& condition) {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  };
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
    ASSERT_TRUE(eventually([&] { return storedName(*document) == "Night Drive"; }));
    // The owner goes first, so that the record stays.
    session.reset();
    playlist.reset();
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
  ASSERT_EQ(1u, records.size());
  boost::shared_ptr<ModifiablePlaylist> const playlist =
      ModifiablePlaylist::create(records[0], session);
  EXPECT_EQ("pl-7", playlist->id());
  EXPECT_EQ("Night Drive", playlist->name());
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace Tulk
