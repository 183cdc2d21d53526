// The actions the session lists offer, and the views that share a raw list.
#include "core/model/session_song_array.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/model/cloned_song_array.h"
#include "core/model/create_playlist_intent.h"
#include "core/googleplay/create_radio_intent.h"
#include "core/model/library_schema.h"
#include "core/model/modifiable_playlist.h"
#include "core/model/predicate_playlist.h"
#include "core/model/predicate_song_array.h"
#include "core/googleplay/song_google_library_playlist.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_session.h"
#include "tests/support/fake_song.h"
#include "tests/support/plain_session.h"

namespace Tulk {
namespace {

// The entry is made from the song alone, without an entry id of its own; ViewsOverOneRawList
// expects entryId() to be the song's id then.
SongEntry song(std::string const& id, std::uint64_t rating = 0) {
  return SongEntry(FakeSong::create(id, {{"title", "Song " + id}}, {{"rating", rating}}));
}

// Keeps the order of the intents, so comparisons with it also check the order in which actions are
// offered.
std::vector<std::string> namesOf(std::vector<boost::shared_ptr<ISongIntent>> const& intents) {
  std::vector<std::string> names;
  for (auto const& intent : intents) names.push_back(intent->name());
  return names;
}

// The record is built directly from the entity description and put in no document, so these tests
// need no store.
boost::shared_ptr<ModifiablePlaylist> userPlaylist(boost::shared_ptr<FakeSession> const& session,
                                                   std::string const& id) {
  boost::shared_ptr<Base::ManagedObject> record =
      boost::make_shared<Base::ManagedObject>(playlistEntityDescription());
  record->setValueForKey("id", Base::AttributeValue(id));
  record->setValueForKey("name", Base::AttributeValue("Name " + id));
  return ModifiablePlaylist::create(record, session);
}

// Gives each test a fake app, a session on it and that session's library. The library is created
// from the session, so it can be set on the session only in the constructor's body.
class DerivedSongArrayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  DerivedSongArrayTest()
      : _app(FakeApp::install()),
        _session(FakeSession::create(_app)),
        _library(SongGoogleLibraryPlaylist::create(_session)) {
    _session->setLibraryPlaylist(_library);
  }
  // Runs what is still queued while the app, session and library exist, since members are
  // destroyed only after this body.
  ~DerivedSongArrayTest() override { Base::MainQueue::runPending(); }

  // Declaration order matters: the session is initialised from the app and the library from the
  // session.
  boost::shared_ptr<FakeApp> _app;
  boost::shared_ptr<FakeSession> _session;
  boost::shared_ptr<SongGoogleLibraryPlaylist> _library;
};

TEST_F(DerivedSongArrayTest, TheRadioIsOfferedForOneSongOfAGooglePlaySession) {
  SessionSongArray google(_session);
  _session->setAllAccess(true);
  // The name is built from the field passed in, here "album". Two songs or none get no radio, and
  // neither does a single song of a PlainSession.
  EXPECT_EQ((std::vector<std::string>{"Start Radio for Album"}),
            namesOf(google.songIntents({song("a")}, "album")));
  EXPECT_TRUE(google.songIntents({song("a"), song("b")}, "album").empty());
  EXPECT_TRUE(google.songIntents({}, "album").empty());

  boost::shared_ptr<PlainSession> const plain = boost::make_shared<PlainSession>(_app);
  EXPECT_TRUE(SessionSongArray(plain).songIntents({song("a")}, "album").empty());
}

TEST_F(DerivedSongArrayTest, AddToPlaylistListsTheUserPlaylistsThenNewPlaylist) {
  // Given as p2 then p1, so the expected names show that the session's order is kept rather than
  // sorted.
  _session->setUserPlaylists({userPlaylist(_session, "p2"), userPlaylist(_session, "p1")});
  SessionSongArray list(_session);
  auto const groups = list.groupedSongIntents({song("a")});
  ASSERT_EQ(1u, groups.size());
  EXPECT_EQ("Add to Playlist", groups[0].first);
  EXPECT_EQ((std::vector<std::string>{"Name p2", "Name p1", "New Playlist"}),
            namesOf(groups[0].second));
  // The name alone could belong to a playlist called New Playlist, so the type is checked too.
  EXPECT_TRUE(boost::dynamic_pointer_cast<CreatePlaylistIntent>(groups[0].second.back()));

  // The same list object now answers differently, so the setting has to be looked up at each call.
  _session->setSupportsUserPlaylists(false);
  EXPECT_TRUE(list.groupedSongIntents({song("a")}).empty());

  boost::shared_ptr<PlainSession> plain = boost::make_shared<PlainSession>(_app);
  SessionSongArray orphan(plain);
  // With no songs selected there is still one group, which shows that the empty result after the
  // reset comes from the missing session and not from the empty selection.
  EXPECT_EQ(1u, orphan.groupedSongIntents({}).size());
  plain.reset();
  EXPECT_TRUE(orphan.groupedSongIntents({}).empty());
}

TEST_F(DerivedSongArrayTest, AUserPlaylistOffersTheLibraryDropThenRemoveFromPlaylist) {
  boost::shared_ptr<ModifiablePlaylist> const playlist = userPlaylist(_session, "p1");
  // Only "a" is in the library; "new" stays outside it, which is what brings in Add to Library
  // below.
  _library->appendEntries({song("a")});
  boost::shared_ptr<StoredSongArray> const songs = playlist->storedSongArray();
  EXPECT_TRUE(songs->keepsOwnOrder());
  EXPECT_EQ((std::vector<std::string>{"Create Instant Mix", "Remove from Playlist"}),
            namesOf(songs->songIntents({song("a")}, "title")));
  EXPECT_EQ((std::vector<std::string>{"Create Instant Mix", "Add to Library",
                                      "Remove from Playlist"}),
            namesOf(songs->songIntents({song("new")}, "title")));
  // One song outside the library is enough for Add to Library, even when the other is already
  // there.
  EXPECT_EQ((std::vector<std::string>{"Add to Library", "Remove from Playlist"}),
            namesOf(songs->songIntents({song("a"), song("new")}, "title")));
}

TEST_F(DerivedSongArrayTest, TheLibraryOffersRemoveFromLibrary) {
  EXPECT_EQ((std::vector<std::string>{"Create Instant Mix", "Remove from Library"}),
            namesOf(_library->storedSongArray()->songIntents({song("a")}, "title")));
}

TEST_F(DerivedSongArrayTest, AStoredListWithoutItsPlaylistKeepsNoOrder) {
  boost::shared_ptr<ModifiablePlaylist> playlist = userPlaylist(_session, "p1");
  boost::shared_ptr<StoredSongArray> const songs = playlist->storedSongArray();
  // Drops the test's reference to the playlist while its stored list lives on. The list must then
  // answer false, where the playlist test above gets true.
  playlist.reset();
  EXPECT_FALSE(songs->keepsOwnOrder());
}

TEST_F(DerivedSongArrayTest, ViewsOverOneRawList) {
  // Two of the three ratings are 5, so the thumbs-up view below has to hold "a" and "c".
  _library->appendEntries({song("a", 5), song("b", 0), song("c", 5)});
  boost::shared_ptr<StoredSongArray> const source = _library->storedSongArray();

  int changes = 0;
  boost::shared_ptr<Base::SignalConnectionTokenBase> const token =
      source->changedSignal().connect([&changes] { ++changes; }, Base::defaultExecutor());
  Base::MainQueue::runPending();
  // Notifications left from filling the library have been run by now; clearing the count leaves
  // only what creating the predicate view causes, which must be exactly one change.
  changes = 0;
  boost::shared_ptr<PredicateSongArray> const thumbs =
      PredicateSongArray::create(source, thumbsUpPredicate());
  Base::MainQueue::runPending();
  EXPECT_EQ(1, changes);

  ClonedSongArray clone(source);
  // The filter text is lower case while the title is "Song a", so the match must ignore case. For
  // the clone, allEntries() still gives all three entries and only count() follows the filter.
  clone.setFilterPredicate(SongPredicate(std::string("title"), std::string("song a")));
  EXPECT_EQ(3u, clone.allEntries().size());
  EXPECT_EQ(1u, clone.count());
  EXPECT_EQ(namesOf(source->songIntents({song("a")}, "title")),
            namesOf(clone.songIntents({song("a")}, "title")));
  EXPECT_EQ(1u, clone.groupedSongIntents({song("a")}).size());

  EXPECT_EQ(2u, thumbs->allEntries().size());
  thumbs->setFilterPredicate(SongPredicate(std::string("title"), std::string("song c")));
  // Unlike the clone's, this view's allEntries() does follow the filter: it falls from two entries
  // to the one that is both thumbs-up and titled "Song c".
  std::vector<SongEntry> const shown = thumbs->allEntries();
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ("c", shown[0].entryId());
}

}  // namespace
}  // namespace Tulk
