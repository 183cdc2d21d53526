// Songs of a session: bare-id songs, playback data through the session, and
// edits collected and sent in one call, stored only once sent.
#include "core/model/modifiable_song.h"

#include <stdlib.h>

#include <filesystem>

#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/model/library_schema.h"
#include "core/store/document.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_session.h"

namespace Tulk {
namespace {

// The smallest complete playable kind, as the service client makes it.
class DirectSong : public PlayableSong {
 public:
  DirectSong(std::string const& id, boost::weak_ptr<ISession> const& owner)
      : PlayableSong(id, owner) {}
  // This kind reports no session even while its owner lives, so the call that the playback test
  // finds in the session's log got there through the weak owner given to PlayableSong.
  boost::shared_ptr<ISession> session() const override { return {}; }
};

// Each test starts with one song, s1, whose record belongs to no store, and with a fake session
// that logs the calls it receives as text.
class ModifiableSongTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  ModifiableSongTest()
      : _app(FakeApp::install()),
        _session(FakeSession::create(_app)),
        _song(boost::make_shared<ModifiableSong>(record("s1"), _session)) {}

  // Only the id is set, so every other key reads as missing until a test writes it.
  static boost::shared_ptr<Base::ManagedObject> record(std::string const& id) {
    boost::shared_ptr<Base::ManagedObject> object =
        boost::make_shared<Base::ManagedObject>(songEntityDescription());
    object->setValueForKey("id", Base::AttributeValue(id));
    return object;
  }

  // Members are initialised in declaration order: the session is created from the app and the song
  // from the session, so these three must stay in this order.
  boost::shared_ptr<FakeApp> _app;
  boost::shared_ptr<FakeSession> _session;
  boost::shared_ptr<ModifiableSong> _song;
};

// The id is kept exactly as given, spaces included, unlike text written with setString, which is
// trimmed. Values missing from the record read as "" and 0.
TEST_F(ModifiableSongTest, ABareIdSongIsAnUnstoredRecord) {
  DirectSong song(" id with spaces ", _session);
  EXPECT_EQ(" id with spaces ", song.id());
  EXPECT_EQ("", song.title());
  EXPECT_EQ(0u, song.rating());
  EXPECT_FALSE(PlayableSong::makeSongObject("x")->origin());
  EXPECT_EQ("Song", PlayableSong::makeSongObject("x")->entity().name());
  // The answer depends on both kind and key: PlayableSong refuses even genre, while ModifiableSong
  // accepts genre and refuses rating. It does not guard the setters, because setUint("rating",
  // ...) still takes effect and is sent.
  EXPECT_FALSE(song.isEditableKey("genre"));
  EXPECT_TRUE(_song->isEditableKey("genre"));
  EXPECT_FALSE(_song->isEditableKey("rating"));
}

TEST_F(ModifiableSongTest, PlaybackDataComesFromTheSessionWhileItLives) {
  boost::shared_ptr<FakeSession> owner = FakeSession::create(_app);
  DirectSong song("s9", owner);
  // The fake hands out no data in either half of this test, so it is the log that proves the live
  // session was asked.
  EXPECT_FALSE(song.playbackData());
  EXPECT_EQ((std::vector<std::string>{"playbackData s9"}), owner->log());
  boost::weak_ptr<FakeSession> weak = owner;
  owner.reset();
  // Expiry here proves that the song holds its owner weakly. With an owning pointer the session
  // would survive the reset and the next call would reach it.
  ASSERT_TRUE(weak.expired());
  EXPECT_FALSE(song.playbackData());
}

// Edits are merged by key, so rating 1 then 5 is sent as 5 alone, and the float 3.9 travels as the
// whole number 3. The session receives the title as typed, ' A ', while the song reads it back
// trimmed, and the derived companion is not sent.
TEST_F(ModifiableSongTest, SaveSendsTheCollectedEditsOnce) {
  _song->setString("title", " A ");
  _song->setUint("rating", 1);
  _song->setUint("rating", 5);
  _song->setFloat("playCount", 3.9f);
  EXPECT_EQ("A", _song->title());
  _song->save();
  // The first save empties the collected edits. The second still calls the session, but with two
  // empty maps.
  _song->save();
  EXPECT_EQ((std::vector<std::string>{"modifySongs [s1] [title=' A '] [playCount=3,rating=5]",
                                      "modifySongs [s1] [] []"}),
            _session->log());
  EXPECT_EQ(_session, _song->session());
}

// The load calls trim text and derive the lower-cased companion as the setters do, but leave the
// collected edits alone. The save therefore sends nothing for artist or playCount.
TEST_F(ModifiableSongTest, LoadingRecordsNoEdit) {
  _song->loadString("artist", " Band ");
  _song->loadUint("playCount", 7);
  EXPECT_EQ("Band", _song->artist());
  EXPECT_EQ("band", _song->stringForKey("artistNorm"));
  EXPECT_EQ(7u, _song->uintForKey("playCount"));
  _song->save();
  EXPECT_EQ((std::vector<std::string>{"modifySongs [s1] [] []"}), _session->log());
}

TEST_F(ModifiableSongTest, EditsWaitWhileTheSessionIsGone) {
  boost::shared_ptr<FakeSession> session = FakeSession::create(_app);
  boost::shared_ptr<ModifiableSong> song =
      boost::make_shared<ModifiableSong>(record("s2"), session);
  session->setAllAccess(true);
  song->setString("genre", "Jazz");

  // The song outlives its session and keeps the edit.
  boost::weak_ptr<SongManipulationSession> weak = session;
  boost::shared_ptr<FakeSession> kept = session;
  session.reset();
  // Two strong pointers held the session, so both have to go before the weak one can expire.
  kept.reset();
  ASSERT_TRUE(weak.expired());
  // With no session to take the edit, save() must neither fail nor drop it; genre still reads
  // "Jazz" afterwards.
  song->save();
  EXPECT_FALSE(song->session());
  EXPECT_FALSE(song->playbackData());
  EXPECT_EQ("Jazz", song->stringForKey("genre"));
}

// A session that, when handed an edit, lets the store write everything
// waiting (as its sweep may at that moment) and notes what it then holds
// of the song.
class StoreWatchingSession : public FakeSession {
 public:
  StoreWatchingSession(boost::shared_ptr<IApp> const& app,
                       boost::function<std::string()> const& stored)
      : FakeSession(app), _stored(stored) {}
  void modifySongs(std::vector<std::string> const& songIds,
                   std::map<std::string, std::string> const& stringValues,
                   std::map<std::string, unsigned long long> const& numberValues) override {
    // The stored state is noted before the call itself is logged. The callback flushes the store,
    // so anything the song had put into its record too early would show up in this entry.
    record("stored then: " + _stored());
    FakeSession::modifySongs(songIds, stringValues, numberValues);
  }

 private:
  boost::function<std::string()> _stored;
};

// The song's record in a store: an edit shows at once, but the store takes
// it only once the session has it (and has journalled it), however the
// store's writes fall between; a process ending before that leaves no
// edit in the store that the service is not sent.
class StoredModifiableSongTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  // The ASSERT_ macros leave the function with a plain return, which a constructor does not allow,
  // so these checks need a void method.
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tulk-song-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the string must be writable and holds the
    // real path only after this call.
    ASSERT_TRUE(mkdtemp(&pattern[0]));
    _folder = pattern;
    _document->open(_folder + "/account.db");
    ASSERT_TRUE(_document->isOpen());
    Base::AttributeValues values;
    values.emplace("id", Base::AttributeValue("s1"));
    values.emplace("playlist", Base::AttributeValue("all"));
    values.emplace("title", Base::AttributeValue("Old"));
    // Inserting bypasses the song's setters, so the companion that setString would derive has to
    // be given here.
    values.emplace("titleNorm", Base::AttributeValue("old"));
    values.emplace("rating", Base::AttributeValue(std::uint64_t(1)));
    _record = _document->insert(songEntityDescription(), values, _owner);
    ASSERT_TRUE(_record);
    _record->setValueForKey("genre", Base::AttributeValue("Jazz"));
    ASSERT_EQ("Old old 1", stored());
  }
  void TearDown() override {
    // Closing comes first so that the database is no longer in use when its folder is deleted.
    _document->close();
    std::filesystem::remove_all(_folder);
  }

  // The song's title, its companion and its rating as the database holds
  // them once every waiting write is in.
  std::string stored() {
    _document->flush();
    for (auto const& record : _document->fetch(songEntityDescription(), Base::DbPredicate(),
                                               boost::weak_ptr<void const>()))
      if (record->valueForKey("id").toString() == "s1")
        return record->valueForKey("title").toString() + " " +
               record->valueForKey("titleNorm").toString() + " " +
               record->valueForKey("rating").toString();
    return "no record";
  }

  boost::shared_ptr<FakeApp> _app = FakeApp::install();
  // The int is never read; it only provides a live object to name as the record's owner.
  boost::shared_ptr<void const> _owner = boost::make_shared<int>(0);
  boost::shared_ptr<Base::Document> _document = Base::Document::create(
      Base::ManagedObjectModel({songEntityDescription(), playlistEntityDescription()}));
  std::string _folder;
  boost::shared_ptr<Base::ManagedObject> _record;
};

TEST_F(StoredModifiableSongTest, AnEditIsStoredOnlyOnceTheSessionHasIt) {
  boost::shared_ptr<StoreWatchingSession> const session =
      boost::make_shared<StoreWatchingSession>(_app, [this] { return stored(); });
  ModifiableSong song(_record, session);
  song.setString("title", " New ");
  song.setUint("rating", 5);
  EXPECT_EQ("New", song.title());
  EXPECT_EQ("new", song.stringForKey("titleNorm"));
  EXPECT_EQ(5u, song.rating());
  // stored() flushes first, so the old values mean that the edit has not reached the record at
  // all, not just that its write is still waiting.
  EXPECT_EQ("Old old 1", stored());
  song.save();
  EXPECT_EQ((std::vector<std::string>{"stored then: Old old 1",
                                      "modifySongs [s1] [title=' New '] [rating=5]"}),
            session->log());
  EXPECT_EQ("New new 5", stored());
  EXPECT_EQ("New", song.title());
}

TEST_F(StoredModifiableSongTest, AnEditKeptWhileTheSessionIsGoneIsNeverStored) {
  // The temporary shared pointer dies at the end of this statement, so the song below never has a
  // live session.
  boost::weak_ptr<FakeSession> gone = FakeSession::create(_app);
  ASSERT_TRUE(gone.expired());
  {
    ModifiableSong song(_record, gone);
    song.setUint("rating", 4);
    song.save();
    EXPECT_EQ(4u, song.rating());
    EXPECT_EQ("Old old 1", stored());
  }
  // The song has been destroyed by now, and its destruction must not write the kept edit either.
  EXPECT_EQ("Old old 1", stored());
}

}  // namespace
}  // namespace Tulk
