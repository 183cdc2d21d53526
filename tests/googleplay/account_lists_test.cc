// The account's lists as a signed-in user meets them against the stand-in:
// followed shared playlists, the joined "Thumbs Up", a new playlist going
// into name editing, and a playlist that holds one song twice.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/contracts/playlist_category.h"
#include "core/googleplay/remote_google_playlist.h"
#include "tests/googleplay/account_test_util.h"

namespace Tulk {
namespace {

Standin::ServiceSong catalogueSong(std::string const& id) {
  Standin::ServiceSong song;
  song.id = id;
  song.title = "Title " + id;
  song.artist = "Far Artist";
  song.album = "Far Album";
  return song;
}

std::vector<std::string> songIds(boost::shared_ptr<ISongArray> const& songs) {
  std::vector<std::string> ids;
  if (!songs) return ids;
  for (SongEntry const& entry : songs->allEntries()) ids.push_back(entry.song()->id());
  return ids;
}

std::vector<std::string> sorted(std::vector<std::string> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

class AccountListsTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // "song-0" is rated 5, the others not.
    service.setLibrary(Standin::MusicService::makeLibrary(3), 100);
    service.setCatalogue({catalogueSong("Ta"), catalogueSong("Tb"), catalogueSong("Tc")});
    service.setThumbsUp({catalogueSong("Ta"), catalogueSong("Tb")});
    service.addPlaylist("pl-own", "Mine", {"song-1", "song-2", "song-1"});
    service.addSharedPlaylist("pl-shared", "Friends", "share-1", {"Tc", "Ta"});
    start();
    googlePlay->connect();
    // The playlists arrive after the library: on a loaded machine the
    // session may be idle between the two.
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() && librarySize() == 3 &&
             playlistNamed("Mine") && playlistNamed("Friends");
    }));
  }

  boost::shared_ptr<IPlaylist> playlistNamed(std::string const& name) {
    for (auto const& playlist : session()->userPlaylists())
      if (playlist->name() == name) return playlist;
    return boost::shared_ptr<IPlaylist>();
  }

  PlaylistCategory categoryOfType(int type) {
    for (PlaylistCategory const& category : session()->categories())
      if (category.type() == type) return category;
    ADD_FAILURE() << "no category of type " << type;
    return PlaylistCategory("", type, false);
  }
};

TEST_F(AccountListsTest, AFollowedSharedPlaylistShowsWithItsSongs) {
  std::vector<std::string> names;
  PlaylistCategory const category = categoryOfType(5);
  for (auto const& playlist : category.playlists()) names.push_back(playlist->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Friends", "Mine"}));

  auto shared = boost::dynamic_pointer_cast<RemoteGooglePlaylist>(playlistNamed("Friends"));
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->id(), "pl-shared");
  EXPECT_TRUE(shared->isRemovable());
  boost::shared_ptr<ISongArray> songs = shared->songArray();
  ASSERT_TRUE(runUntil([&] { return songs->count() == 2; }));
  EXPECT_EQ(songIds(songs), (std::vector<std::string>{"Tc", "Ta"}));
  ASSERT_EQ(service.callsTo("loadsharedplaylist").size(), 1u);
  EXPECT_EQ(service.callsTo("loadsharedplaylist")[0].params[0].asString(), "share-1");

  // A further fetch makes a new object for it; a user playlist keeps its own.
  boost::shared_ptr<IPlaylist> own = playlistNamed("Mine");
  session()->refresh();
  ASSERT_TRUE(runUntil([&] { return service.callsTo("loadplaylist").size() == 2u && idle(); }));
  ASSERT_TRUE(runUntil([&] { return playlistNamed("Friends") != shared; }));
  EXPECT_EQ(playlistNamed("Mine"), own);
}

// A song edit shows in the lists held here that hold the song (the
// playlist's own song object, not only the library's), and asks no
// followed shared playlist for its songs.
TEST_F(AccountListsTest, ASongEditShowsInHeldListsAndFetchesNoSharedPlaylist) {
  boost::shared_ptr<IPlaylist> const mine = playlistNamed("Mine");
  ASSERT_TRUE(mine);
  ASSERT_TRUE(playlistNamed("Friends"));
  std::size_t const fetched = service.callsTo("loadsharedplaylist").size();
  boost::shared_ptr<ISong> song;
  for (SongEntry const& entry : session()->libraryPlaylist()->songArray()->allEntries())
    if (entry.song()->id() == "song-1") song = entry.song();
  ASSERT_TRUE(song);
  for (int const rating : {5, 1, 5}) {
    song->setUint("rating", static_cast<unsigned long long>(rating));
    song->save();
    ASSERT_TRUE(runUntil([&] {
      for (auto const& held : service.library())
        if (held.id == "song-1") return held.rating == rating && session()->journal()->empty();
      return false;
    }));
    std::vector<SongEntry> const entries = mine->songArray()->allEntries();
    ASSERT_EQ(3u, entries.size());
    for (SongEntry const& entry : entries)
      if (entry.song()->id() == "song-1")
        EXPECT_EQ(static_cast<unsigned long long>(rating), entry.song()->uintForKey("rating"));
  }
  // Whatever a rating queued has run.
  session()->requestExecutor().addTaskAndWait([] {});
  EXPECT_EQ(fetched, service.callsTo("loadsharedplaylist").size());
}

TEST_F(AccountListsTest, ThumbsUpJoinsTheLibrarysAndTheServicesLists) {
  std::vector<boost::shared_ptr<IPlaylist>> autos = categoryOfType(6).playlists();
  ASSERT_EQ(autos.size(), 4u);
  EXPECT_EQ(autos[0]->name(), "Thumbs Up");
  EXPECT_EQ(autos[1]->name(), "Thumbs Down");
  boost::shared_ptr<ISongArray> songs = autos[0]->songArray();
  ASSERT_TRUE(songs);
  ASSERT_TRUE(runUntil([&] { return songs->count() == 3; })) << songs->count();
  EXPECT_EQ(sorted(songIds(songs)), (std::vector<std::string>{"Ta", "Tb", "song-0"}));
  EXPECT_EQ(service.callsTo("getephemthumbsup").size(), 1u);
}

// The auto playlists as the sidebar shows them: the session manager's, over
// every account.
boost::shared_ptr<IPlaylist> autoPlaylist(boost::shared_ptr<SessionManager> const& manager,
                                          std::string const& name) {
  for (PlaylistCategory const& category : manager->categories())
    for (auto const& playlist : category.playlists())
      if (category.type() == PlaylistCategory::AutoPlaylists && playlist->name() == name)
        return playlist;
  return boost::shared_ptr<IPlaylist>();
}

TEST_F(AccountListsTest, ThumbsListsFollowRatingsOfLibrarySongsAtOnceAndAfterARestart) {
  boost::shared_ptr<IPlaylist> up = autoPlaylist(manager, "Thumbs Up");
  boost::shared_ptr<IPlaylist> down = autoPlaylist(manager, "Thumbs Down");
  ASSERT_TRUE(up && down);
  // Held as the song table holds the list it shows.
  boost::shared_ptr<ISongArray> upSongs = up->songArray();
  boost::shared_ptr<ISongArray> downSongs = down->songArray();
  ASSERT_TRUE(runUntil([&] { return upSongs->count() == 3; })) << upSongs->count();

  // The user thumbs song-1 up and song-0 (rated 5 by the service) down in
  // the song table; the player rates and saves them and tells the lists.
  std::map<std::string, boost::shared_ptr<ISong>> library;
  for (SongEntry const& entry : session()->libraryPlaylist()->songArray()->allEntries())
    library[entry.song()->id()] = entry.song();
  for (auto const& rating : std::vector<std::pair<std::string, int>>{{"song-1", 5}, {"song-0", 1}}) {
    library[rating.first]->setRating(rating.second);
    library[rating.first]->save();
  }
  app->fakePlayer()->emitRatingChanged();
  std::vector<std::string> const thumbedUp{"Ta", "Tb", "song-1"};
  std::vector<std::string> const thumbedDown{"song-0"};
  EXPECT_TRUE(runUntil([&] {
    return sorted(songIds(upSongs)) == thumbedUp && sorted(songIds(downSongs)) == thumbedDown;
  }, std::chrono::seconds(10)))
      << "up: " << songIds(upSongs).size() << ", down: " << songIds(downSongs).size();
  // Both ratings on the service (the two edits may go in one request).
  auto const ratingOf = [&](std::string const& id) {
    for (auto const& song : service.library())
      if (song.id == id) return song.rating;
    return -2;
  };
  ASSERT_TRUE(runUntil([&] { return ratingOf("song-1") == 5 && ratingOf("song-0") == 1 && idle(); }));

  upSongs.reset();
  downSongs.reset();
  restart();
  googlePlay->restore();
  ASSERT_TRUE(runUntil([&] { return googlePlay->state() == GooglePlayService::Connected && idle(); }));
  up = autoPlaylist(manager, "Thumbs Up");
  down = autoPlaylist(manager, "Thumbs Down");
  ASSERT_TRUE(up && down);
  upSongs = up->songArray();
  downSongs = down->songArray();
  EXPECT_TRUE(runUntil([&] {
    return sorted(songIds(upSongs)) == thumbedUp && sorted(songIds(downSongs)) == thumbedDown;
  }, std::chrono::seconds(20)))
      << "up: " << songIds(upSongs).size() << ", down: " << songIds(downSongs).size();
}

TEST_F(AccountListsTest, ANewPlaylistIsOfferedForRenaming) {
  session()->createUserPlaylist({}, "Fresh");
  ASSERT_TRUE(runUntil([&] { return !app->editedPlaylists().empty(); }));
  std::vector<boost::shared_ptr<IPlaylist>> edited = app->editedPlaylists();
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0]->name(), "Fresh");
  ASSERT_TRUE(runUntil([&] { return playlistNamed("Fresh") != nullptr; }));
  EXPECT_EQ(playlistNamed("Fresh"), edited[0]);
}

// Another session of the account is sending the journal (it holds the
// sender): the service makes the new playlist for it, and a deletion made
// there names the id the service gave, while this session shows the
// playlist under its stand-in still. A fetch keeps it out of sight, as a
// start from the store does; once the journal is this session's to send,
// the deletion reaches the service and the playlist stays away.
TEST_F(AccountListsTest, APlaylistWhoseDeletionNamesTheIdGivenStaysAwayAtAFetch) {
  boost::shared_ptr<EditJournal> const journal = session()->journal();
  int const elsewhere = 0;
  journal->append(JournalEntry::songFields({"song-0"}, {}, {}));
  ASSERT_TRUE(journal->beginSend(&elsewhere));
  session()->createUserPlaylist({}, "Brief");
  ASSERT_TRUE(runUntil([&] { return playlistNamed("Brief") != nullptr; }));
  std::vector<JournalEntry> const entries = journal->entries();
  ASSERT_EQ(2u, entries.size());
  JournalEntry const& create = entries[1];
  service.addPlaylist("pl-brief", "Brief", {});
  journal->markAnswered(create.sequence, {{create.playlistId(), "pl-brief"}}, &elsewhere);
  journal->append(JournalEntry::playlistDelete(create.playlistId(), "Brief"));
  ASSERT_EQ("pl-brief", journal->entries().back().playlistId());

  session()->refresh();
  session()->requestExecutor().addTaskAndWait([] {});
  ASSERT_TRUE(runUntil([&] { return idle(); }));
  EXPECT_FALSE(playlistNamed("Brief")) << "shown while its deletion waits";

  journal->settle(entries[0].sequence, true, &elsewhere);
  journal->endSend(&elsewhere);
  session()->refresh();
  ASSERT_TRUE(runUntil([&] { return journal->empty() && idle(); }));
  session()->requestExecutor().addTaskAndWait([] {});
  EXPECT_FALSE(playlistNamed("Brief"));
  for (auto const& playlist : service.playlists()) EXPECT_NE("pl-brief", playlist.id);
  EXPECT_TRUE(playlistNamed("Mine"));
}

TEST_F(AccountListsTest, APlaylistHoldingASongTwiceShowsBothEntriesAfterARestart) {
  boost::shared_ptr<IPlaylist> own = playlistNamed("Mine");
  ASSERT_TRUE(own);
  EXPECT_EQ(songIds(own->songArray()), (std::vector<std::string>{"song-1", "song-2", "song-1"}));
  // Every entry has a record of its own in the store.
  ASSERT_TRUE(runUntil([&] {
    return session()
               ->document()
               ->fetch(songEntityDescription(), Base::DbPredicate("playlist", "pl-own", 0),
                       boost::weak_ptr<void const>())
               .size() == 3;
  }));

  service.holdBackPage(1);
  restart();
  googlePlay->restore();
  // The stored playlist shows, signed in and still loading: the service
  // has not answered yet.
  ASSERT_TRUE(runUntil([&] {
    boost::shared_ptr<IPlaylist> shown = session() ? playlistNamed("Mine") : nullptr;
    return shown && shown->songArray()->count() == 3 && !idle();
  }));
  boost::shared_ptr<IPlaylist> stored = playlistNamed("Mine");
  EXPECT_EQ(sorted(songIds(stored->songArray())),
            (std::vector<std::string>{"song-1", "song-1", "song-2"}));
  std::vector<std::string> entries;
  for (SongEntry const& entry : stored->songArray()->allEntries()) entries.push_back(entry.entryId());
  EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()).size(), 3u);

  service.releasePages();
  ASSERT_TRUE(runUntil([&] { return idle(); }));
  EXPECT_EQ(songIds(playlistNamed("Mine")->songArray()),
            (std::vector<std::string>{"song-1", "song-2", "song-1"}));
}

}  // namespace
}  // namespace Tulk
