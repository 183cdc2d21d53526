// Automatic (predicate) playlists, the library playlist and its drop check,
// and the Google Play Music library's removal.
#include "core/model/predicate_playlist.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/model/i_song_intent.h"
#include "core/model/predicate_song_array.h"
#include "core/googleplay/song_google_library_playlist.h"
#include "core/model/song_library_playlist.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_session.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

// Exercises a library playlist on a fake session, and the automatic playlists that show the part
// of its songs passing a predicate. Rating changes reach a predicate list through the fake
// player's signal and the main queue, so tests run the pending work before they look. Drops are
// checked against the library's full contents, not just the songs a search leaves visible.
// Removals from the Google library end as calls in the session's log, which is read after the
// session has been drained.
SongEntry song(std::string const& id, std::uint64_t rating = 0, std::string const& title = "") {
  return SongEntry(FakeSong::create(id, {{"title", title.empty() ? "Song " + id : title}},
                                    {{"rating", rating}}));
}

std::vector<std::string> shownIds(ISongArray& songs) {
  std::vector<std::string> ids;
  for (SongEntry const& shown : songs.entriesCopy()) ids.push_back(shown.entryId());
  return ids;
}

class LibraryPlaylistsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  LibraryPlaylistsTest()
      : _app(FakeApp::install()),
        _session(FakeSession::create(_app)),
        _library(SongGoogleLibraryPlaylist::create(_session)) {
    // The library is made from the session, so the link back can be set only once both exist.
    _session->setLibraryPlaylist(_library);
    // With default-constructed descriptors the tests expect songs in the order they were appended,
    // and some pick them by index.
    _library->songArray()->setSortDescriptors(SortDescriptors());
  }
  ~LibraryPlaylistsTest() override {
    // Session work may still post to the main queue, so the session is drained before that queue
    // is run.
    _session->drain();
    Base::MainQueue::runPending();
  }

  boost::shared_ptr<FakeApp> _app;
  boost::shared_ptr<FakeSession> _session;
  boost::shared_ptr<SongGoogleLibraryPlaylist> _library;
};

TEST_F(LibraryPlaylistsTest, AutomaticPlaylistsAreNamedAndIdentifiedByTheirPredicates) {
  boost::shared_ptr<ISongArray> const source = _library->songArray();
  // The preference counts at the moment recentlyAdded is called. The playlist made here keeps the
  // id LASTADDED after the preference is switched off, while the one made later in the table gets
  // LASTDAYS.
  _app->fakePreferences().setBoolForKey("ShowLastItems", true);
  boost::shared_ptr<PredicatePlaylist> const lastItems = PredicatePlaylist::recentlyAdded(source);
  _app->fakePreferences().setBoolForKey("ShowLastItems", false);
  struct Case {
    boost::shared_ptr<PredicatePlaylist> playlist;
    char const* name;
    char const* id;
  } const cases[] = {
      {PredicatePlaylist::thumbsUp(source), "Thumbs Up", "EQUALS/rating/5"},
      {PredicatePlaylist::thumbsDown(source), "Thumbs Down", "EQUALS/rating/1"},
      {PredicatePlaylist::unrated(source), "Unrated", "EQUALS/rating/0"},
      {lastItems, "Recently Added", "LASTADDED"},
      {PredicatePlaylist::recentlyAdded(source), "Recently Added", "LASTDAYS"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(c.name, c.playlist->name());
    EXPECT_EQ(c.id, c.playlist->id());
    c.playlist->setName("Other");
    EXPECT_EQ(c.name, c.playlist->name());
    EXPECT_FALSE(c.playlist->isRemovable());
    EXPECT_FALSE(c.playlist->isRenamable());
    EXPECT_FALSE(c.playlist->session());
    EXPECT_FALSE(c.playlist->intentForSongs({song("x")}));
  }
  // The first two ids equal the fingerprints of the shared thumbs predicates, so the table's order
  // matters to these indexes.
  EXPECT_EQ(thumbsUpPredicate().fingerPrint(), cases[0].playlist->id());
  EXPECT_EQ(thumbsDownPredicate().fingerPrint(), cases[1].playlist->id());
}

TEST_F(LibraryPlaylistsTest, APredicatePlaylistFollowsARatingChangeThroughThePlayer) {
  _library->appendEntries({song("a", 5), song("b", 0), song("c", 1)});
  boost::shared_ptr<PredicatePlaylist> const thumbsUp =
      PredicatePlaylist::thumbsUp(_library->songArray());
  boost::shared_ptr<ISongArray> const songs = thumbsUp->songArray();
  songs->setSortDescriptors(SortDescriptors());
  EXPECT_EQ((std::vector<std::string>{"a"}), shownIds(*songs));

  int changes = 0;
  boost::shared_ptr<Base::SignalConnectionTokenBase> const token =
      songs->changedSignal().connect([&changes] { ++changes; }, Base::defaultExecutor());
  // Entry 1 is "b", whose rating goes from 0 to 5. The player's signal then makes the list test
  // its songs again, and "b" joins "a".
  _library->songArray()->entryAt(1).song()->setUint("rating", 5);
  _app->fakePlayer()->emitRatingChanged();
  Base::MainQueue::runPending();
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), shownIds(*songs));
  // How often the list announces the change is left open; it must do so at least once.
  EXPECT_GE(changes, 1);
  // The whole source stays in the library.
  EXPECT_EQ(3u, _library->songArray()->count());
}

TEST_F(LibraryPlaylistsTest, ARatingChangeAfterThePredicateListWentIsIgnored) {
  _library->appendEntries({song("a", 5)});
  boost::weak_ptr<ISongArray> weak;
  {
    boost::shared_ptr<PredicatePlaylist> const thumbsUp =
        PredicatePlaylist::thumbsUp(_library->songArray());
    weak = thumbsUp->songArray();
    _app->fakePlayer()->emitRatingChanged();  // queued while it lives
  }
  // The queued rating change must hold no strong reference, or the list would still be alive here.
  EXPECT_TRUE(weak.expired());
  // Runs the queued change after its list has gone. There is nothing left to compare, so the test
  // passes if this does no harm.
  Base::MainQueue::runPending();
}

TEST_F(LibraryPlaylistsTest, ThePredicateListShowsOnlyWhatPassesAndTheSourcesIntents) {
  _library->appendEntries({song("a", 5), song("b", 0)});
  boost::shared_ptr<SortedSongArray> source = _library->storedSongArray();
  boost::shared_ptr<PredicateSongArray> list =
      PredicateSongArray::create(source, thumbsUpPredicate());
  // Even allEntries is limited to what passes: the source holds two songs and this list reports
  // one.
  std::vector<SongEntry> const all = list->allEntries();
  ASSERT_EQ(1u, all.size());
  EXPECT_EQ("a", all[0].entryId());
  EXPECT_EQ(source->songIntents({song("a")}, "title").size(),
            list->songIntents({song("a")}, "title").size());

  boost::shared_ptr<SongLibraryPlaylist> other = SongLibraryPlaylist::create(_session);
  boost::shared_ptr<PredicateSongArray> orphan =
      PredicateSongArray::create(other->storedSongArray(), thumbsUpPredicate());
  // Only the playlist is dropped; the predicate list made over its array lives on. With its
  // library gone it answers with empty intent lists.
  other.reset();
  EXPECT_TRUE(orphan->songIntents({song("a")}, "title").empty());
  EXPECT_TRUE(orphan->groupedSongIntents({song("a")}).empty());
}

TEST_F(LibraryPlaylistsTest, TheLibraryHasNoOrderOfItsOwn) {
  EXPECT_EQ("all", _library->id());
  EXPECT_EQ("My Library", _library->name());
  EXPECT_FALSE(_library->keepsOwnOrder());
  EXPECT_FALSE(_library->storedSongArray()->keepsOwnOrder());
  EXPECT_FALSE(_library->isRemovable());
  EXPECT_FALSE(_library->isRenamable());
}

TEST_F(LibraryPlaylistsTest, SetEntriesKeepsOnlyTheGivenEntries) {
  _library->appendEntries({song("a"), song("b"), song("c")});
  // The result is what both lists share: "b" goes because it is not given, and "d" is not added
  // because it was not there. The songs passed are new objects, so they are matched by id.
  _library->setEntries({song("a"), song("c"), song("d")});
  EXPECT_EQ((std::vector<std::string>{"a", "c"}), shownIds(*_library->songArray()));
}

TEST_F(LibraryPlaylistsTest, DropOffersAddToLibraryOnlyForSongsNotInTheLibrary) {
  _library->appendEntries({song("a", 0, "Blue"), song("b", 0, "Red")});
  EXPECT_FALSE(_library->intentForSongs({song("a"), song("b")}));
  // One song missing from the library is enough for an offer, even though "a" is already held.
  boost::shared_ptr<ISongIntent> const add = _library->intentForSongs({song("a"), song("new")});
  ASSERT_TRUE(add);
  EXPECT_EQ("Add to Library", add->name());
}

TEST_F(LibraryPlaylistsTest, DuringASearchTheDropStillChecksTheWholeLibrary) {
  _library->appendEntries({song("a", 0, "Blue"), song("b", 0, "Red")});
  // The text "blue" finds the title "Blue", so the match ignores case.
  _library->setFilterPredicate(SongPredicate(std::string("title"), std::string("blue")));
  ASSERT_EQ((std::vector<std::string>{"a"}), shownIds(*_library->songArray()));
  // "b" is hidden by the search but is in the library: nothing to add.
  EXPECT_FALSE(_library->intentForSongs({song("b")}));
  // The same song under another entry id counts as held too.
  EXPECT_FALSE(_library->intentForSongs({SongEntry(FakeSong::create("b"), "entry-9")}));
}

TEST_F(LibraryPlaylistsTest, RemovingFromTheGoogleLibraryDeletesTheSongsOnTheService) {
  _library->appendEntries({song("a"), song("b"), song("c")});
  // The songs are given in the reverse of their list order. The log below shows one call for both,
  // with the ids in the order given.
  _library->removeSongs({song("c"), song("a")});
  // Checked before the session is drained: the local list shrinks without waiting for the service.
  EXPECT_EQ((std::vector<std::string>{"b"}), shownIds(*_library->songArray()));
  _session->drain();
  EXPECT_EQ((std::vector<std::string>{"deleteSongs [] [c,a] all"}), _session->log());

  // A plain library removes locally only.
  boost::shared_ptr<SongLibraryPlaylist> const plain = SongLibraryPlaylist::create(_session);
  plain->appendEntries({song("a")});
  plain->removeSongs({song("a")});
  _session->drain();
  EXPECT_EQ(0u, plain->songArray()->count());
  // Still the one call made by the Google library, so the plain removal sent nothing to the
  // session.
  EXPECT_EQ(1u, _session->log().size());
}

TEST_F(LibraryPlaylistsTest, ALibraryMadeAfterItsSessionEndedHasNoList) {
  boost::shared_ptr<FakeSession> gone = FakeSession::create(_app);
  // Made directly instead of through create, so that initSongArray can be called by hand after the
  // session has ended.
  boost::shared_ptr<SongLibraryPlaylist> const library =
      boost::make_shared<SongLibraryPlaylist>(gone);
  gone.reset();
  library->initSongArray();
  // Without a session no array is made. Callers get a null pointer, and the drop check below must
  // handle that as well.
  EXPECT_FALSE(library->songArray());
  EXPECT_FALSE(library->intentForSongs({song("a")}));
  // There is no list to filter, but the predicate is still stored and can be read back.
  library->setFilterPredicate(SongPredicate(std::string("title"), std::string("blue")));
  EXPECT_EQ("CONTAINS/title/blue", library->filterPredicate().fingerPrint());
}

}  // namespace
}  // namespace Tulk
