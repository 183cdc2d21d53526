// Search, radio stations and the service's own song lists against the
// stand-in.

#include <set>

#include <gtest/gtest.h>

#include "core/googleplay/google_play_radio.h"
#include "core/googleplay/google_play_radio_array.h"
#include "core/googleplay/google_play_shared_playlist_array.h"
#include "core/googleplay/google_play_thumbs_playlist.h"
#include "core/googleplay/google_play_session_impl.h"
#include "core/model/library_schema.h"
#include "core/googleplay/remote_google_playlist.h"
#include "standin/demo_account.h"
#include "standin/standin_lastfm.h"
#include "tests/googleplay/account_test_util.h"

namespace Tulk {
namespace {

Standin::ServiceSong catalogueSong(std::string const& id, std::string const& album) {
  Standin::ServiceSong song;
  song.id = id;
  song.title = "Title " + id;
  song.artist = "Far Artist";
  song.album = album;
  // Album "Shared Album" gets the id "BShared Album", and every song shares the artist id "Afar";
  // the station test expects these ids as seeds.
  song.albumId = "B" + album;
  song.artistId = "Afar";
  return song;
}

class ServiceListsTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // Songs go in before start() and connect(), so that the first library fetch finds them; the 3
    // here is the 3 that the wait below looks for.
    service.setLibrary(Standin::MusicService::makeLibrary(3), 100);
    service.setCatalogue({catalogueSong("Tone", "Shared Album")});
    start();
    googlePlay->connect();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() && librarySize() == 3;
    }));
  }

  // Blocks until an empty task has run on the request executor. Tests use it as a barrier after
  // queued work, where there is no count of songs to wait for.
  void drainRequests() { session()->requestExecutor().addTaskAndWait([] {}); }

  // Builds the text of a radio feed answer from song ids: two ids give [[0,1],[[a,b]]], with a
  // record in place of a and b, and no ids give [[0,1],[[]]].
  std::string feedAnswer(std::vector<std::string> const& ids) {
    std::string records;
    for (auto const& id : ids) {
      if (!records.empty()) records += ",";
      records += Standin::MusicService::songRecord(catalogueSong(id, "Feed"));
    }
    return "[[0,1],[[" + records + "]]]";
  }

  // Reads the entry ids in list order, so that one comparison covers content, order and
  // duplicates.
  std::vector<std::string> ids(boost::shared_ptr<ISongArray> const& songs) {
    std::vector<std::string> result;
    for (SongEntry const& entry : songs->allEntries()) result.push_back(entry.entryId());
    return result;
  }
};

TEST_F(ServiceListsTest, SearchGivesHitsThenArtistThenAlbumPagesWithRelevance) {
  std::string token;
  std::vector<unsigned long long> relevances;
  std::vector<std::string> methods;
  // Three calls bring pages and the fourth comes back empty and breaks the loop; the limit of ten
  // keeps a search that never runs dry from hanging the test.
  for (int call = 0; call < 10; ++call) {
    std::size_t const before = service.calls().size();
    // The token is both input and output: empty starts a search, and passing the same one again
    // asks for the next page.
    std::vector<SongEntry> batch = session()->search("far", token);
    if (batch.empty()) break;
    relevances.push_back(batch[0].song()->uintForKey("relevance"));
    // The number of calls before the search is the index of the first call it made: with 4 calls
    // before, that is calls()[4].
    methods.push_back(service.calls()[before].method);
  }
  EXPECT_EQ(token.size(), 10u);
  // The search answer and the artist page both name the album: it is
  // fetched once, after the artist.
  EXPECT_EQ(methods, (std::vector<std::string>{"search", "fetchartist", "fetchalbum"}));
  // Relevance goes up by one with each page: 0 for the hits, 1 for the artist, 2 for the album.
  // Only the first entry of a page is looked at.
  EXPECT_EQ(relevances, (std::vector<unsigned long long>{0, 1, 2}));
  EXPECT_EQ(service.callsTo("fetchalbum").size(), 1u);
  // Exhausted: stays empty.
  EXPECT_TRUE(session()->search("far", token).empty());

  // A new empty token starts the same query over, although the old token is used up.
  std::string fresh;
  EXPECT_FALSE(session()->search("far", fresh).empty());
  EXPECT_NE(fresh, token);
}

TEST_F(ServiceListsTest, StationsSendTheSeedOfTheirKind) {
  boost::shared_ptr<ISong> library = session()->libraryPlaylist()->songArray()->allEntries()[0].song();
  std::string token;
  boost::shared_ptr<ISong> catalogue = session()->search("far", token)[0].song();
  struct Case {
    boost::shared_ptr<ISong> song;
    std::string kind;
    int seedType;
    std::string seedId;
    std::string name;
  };
  // The kind "song" covers two seed types: a library song sends type 0, a catalogue song type 1.
  // For artist and album the seed is the song's artistId or albumId, not its own id.
  std::vector<Case> const cases = {
      {library, "song", 0, library->id(), library->stringForKey("title")},
      {catalogue, "song", 1, "Tone", "Title Tone"},
      {catalogue, "artist", 3, "Afar", "Far Artist"},
      {catalogue, "album", 2, "BShared Album", "Shared Album"},
  };
  for (Case const& c : cases) {
    std::size_t const before = service.callsTo("radio/createstation").size();
    boost::shared_ptr<IPlaylist> station;
    // addTaskAndWait returns once the task has run, so station, captured by reference, is set
    // before the checks read it.
    session()->requestExecutor().addTaskAndWait(
        [&] { station = session()->createRadio(c.song, c.kind); });
    ASSERT_TRUE(station) << c.kind;
    EXPECT_EQ(station->name(), c.name);
    auto const calls = service.callsTo("radio/createstation");
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back().params[0].asString(), c.seedId) << c.kind;
    EXPECT_EQ(calls.back().params[1].asInt(), c.seedType) << c.kind;
    std::vector<PlaylistCategory> categories = session()->categories();
    for (auto const& category : categories)
      if (category.type() == 1) {
        // The very object that createRadio returned must be the last station of the category at
        // once, before any refresh.
        EXPECT_EQ(category.playlists().back(), station);
      }
  }
  // A refresh lists "I'm Feeling Lucky" and then the service's stations.
  session()->refresh();
  // The refresh works through queued requests; without this wait the loop could still see the old
  // categories.
  drainRequests();
  for (auto const& category : session()->categories()) {
    if (category.type() != 1) continue;
    ASSERT_EQ(category.playlists().size(), 5u);
    EXPECT_EQ(category.playlists()[0]->name(), "I'm Feeling Lucky");
    EXPECT_FALSE(category.playlists()[0]->isRemovable());
  }
}

TEST_F(ServiceListsTest, AStationFetchesMoreNearTheEndAndDropsDuplicates) {
  boost::shared_ptr<GooglePlayRadio> station =
      GooglePlayRadio::create("Feed", "st-9", boost::weak_ptr<GooglePlaySession>(session()));
  service.setAnswer("radio/fetchradiofeed", feedAnswer({"Fa", "Fb", "Fc", "Fd"}));
  boost::shared_ptr<ISongArray> songs = station->songArray();
  EXPECT_EQ(songs, station->songArray());
  // Two counts in a row must share one fetch; the check on the number of calls below would find a
  // second one.
  songs->count();
  songs->count();
  ASSERT_TRUE(runUntil([&] { return songs->allEntries().size() == 4; }));
  EXPECT_EQ(service.callsTo("radio/fetchradiofeed").size(), 1u);

  // With three songs left the station must not fetch yet. A request here could use up the second
  // call on the old answer, and the list would never reach five songs.
  songs->entriesRemaining(3);
  // Fc and Fd are in the list already, so only Fe is new: 4 + 1 = 5 songs, where keeping the
  // duplicates would give 7.
  service.setAnswer("radio/fetchradiofeed", feedAnswer({"Fc", "Fd", "Fe"}));
  // The first fetch lets go of its turn just after its songs show; asked
  // until the second request goes out.
  ASSERT_TRUE(runUntil([&] {
    // Stops asking once the second request is out; asking on every poll could send a third and
    // break the count below.
    if (service.callsTo("radio/fetchradiofeed").size() < 2) songs->entriesRemaining(2);
    return songs->allEntries().size() == 5;
  }));
  EXPECT_EQ(service.callsTo("radio/fetchradiofeed").size(), 2u);
  EXPECT_EQ(ids(songs), (std::vector<std::string>{"Fa", "Fb", "Fc", "Fd", "Fe"}));
  EXPECT_EQ(service.callsTo("radio/fetchradiofeed")[0].params[0].asString(), "st-9");

  // Let go (the last fetch's task lets go of it too): the next list starts
  // over.
  boost::weak_ptr<ISongArray> const old = songs;
  songs.reset();
  ASSERT_TRUE(runUntil([&] { return old.expired(); }));
  boost::shared_ptr<ISongArray> again = station->songArray();
  EXPECT_EQ(again->count(), 0u);
  ASSERT_TRUE(runUntil([&] { return service.callsTo("radio/fetchradiofeed").size() == 3; }));
}

TEST_F(ServiceListsTest, ThumbsAndSharedListsFetchOncePerHeldList) {
  // Both lists below are answered from this catalogue, hence the count of 2 that each wait looks
  // for.
  service.setCatalogue({catalogueSong("Ta", "X"), catalogueSong("Tb", "X")});
  GooglePlayThumbsPlaylist thumbs{boost::weak_ptr<GooglePlaySession>(session())};
  EXPECT_EQ(thumbs.id(), "thumbsup");
  EXPECT_EQ(thumbs.name(), "Thumbs Up");
  thumbs.setName("Other");
  // The name is fixed: setName() leaves it as it was.
  EXPECT_EQ(thumbs.name(), "Thumbs Up");
  EXPECT_FALSE(thumbs.isRemovable());
  EXPECT_FALSE(thumbs.intentForSongs({}));

  boost::shared_ptr<ISongArray> held = thumbs.songArray();
  EXPECT_EQ(held, thumbs.songArray());
  ASSERT_TRUE(runUntil([&] { return held->count() == 2; }));
  EXPECT_EQ(service.callsTo("getephemthumbsup").size(), 1u);
  // Let go before asking again: with held still set, songArray() would return the same list and
  // send no second request.
  held.reset();
  held = thumbs.songArray();
  ASSERT_TRUE(runUntil([&] { return held->count() == 2; }));
  EXPECT_EQ(service.callsTo("getephemthumbsup").size(), 2u);

  boost::shared_ptr<RemoteGooglePlaylist> shared = RemoteGooglePlaylist::create(
      "Friends", "sp-1", "share-token", boost::weak_ptr<GooglePlaySession>(session()));
  boost::shared_ptr<ISongArray> sharedSongs = shared->songArray();
  EXPECT_EQ(sharedSongs, shared->songArray());
  ASSERT_TRUE(runUntil([&] { return sharedSongs->count() == 2; }));
  ASSERT_EQ(service.callsTo("loadsharedplaylist").size(), 1u);
  // The request names the list by its share token, not by the playlist's id "sp-1".
  EXPECT_EQ(service.callsTo("loadsharedplaylist")[0].params[0].asString(), "share-token");
  sharedSongs.reset();
  sharedSongs = shared->songArray();
  // Nothing counts the new list here, so songArray() alone must have queued the second fetch.
  drainRequests();
  EXPECT_EQ(service.callsTo("loadsharedplaylist").size(), 2u);
}

TEST_F(ServiceListsTest, AFailedListFetchLeavesTheListEmpty) {
  service.setAnswer("getephemthumbsup", "not json");
  GooglePlayThumbsPlaylist thumbs{boost::weak_ptr<GooglePlaySession>(session())};
  boost::shared_ptr<ISongArray> held = thumbs.songArray();
  drainRequests();
  EXPECT_EQ(held->count(), 0u);
  // One call only: by now the unreadable answer has not led to another try.
  EXPECT_EQ(service.callsTo("getephemthumbsup").size(), 1u);
}

// The demo's catalogue on a stand-in that answers as the service does: a
// search finds the songs with every word, an artist's or album's page only
// theirs, and a station plays on through the catalogue.
class NarrowCatalogueTest : public AccountTest {
 protected:
  // Static, because the constructor calls it for the base class's argument, before this object's
  // own members exist.
  static Standin::MusicServiceConfig narrowing() {
    Standin::MusicServiceConfig config;
    config.narrowCatalogue = true;
    return config;
  }
  NarrowCatalogueTest() : AccountTest(narrowing()) {}

  void SetUp() override {
    AccountTest::SetUp();
    catalogue = Standin::makeDemoAccount("art.test", 0, 1, 1, 1).catalogue;
    service.setLibrary(Standin::MusicService::makeLibrary(3), 100);
    service.setCatalogue(catalogue);
    start();
    googlePlay->connect();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() && librarySize() == 3;
    }));
  }

  static std::string lowered(std::string text) {
    // std::tolower is undefined for negative values other than EOF, and bytes above 127 are
    // negative where char is signed, hence the cast.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  std::vector<Standin::ServiceSong> catalogue;
};

// Albums group by title: the demo's albums each have a title of their own;
// its playlists mix artists, and its catalogue holds none of its library's
// songs.
TEST(DemoAccountTest, AlbumsPlaylistsAndCatalogueLookLikeAPersonsAccount) {
  Standin::DemoAccount const account = Standin::makeDemoAccount("art.test", 1);
  std::set<std::string> albumIds, titles, songIds;
  for (Standin::ServiceSong const& song : account.songs) {
    albumIds.insert(song.albumId);
    titles.insert(song.album);
    songIds.insert(song.id);
  }
  // Two albums with one title would make titles the smaller set, and the client would show them as
  // one album.
  EXPECT_EQ(titles.size(), albumIds.size());
  for (Standin::ServiceSong const& song : account.catalogue) {
    EXPECT_EQ(songIds.count(song.id), 0u) << song.id;
    EXPECT_EQ(titles.count(song.album), 0u) << song.album;
  }
  // Playlists mix artists and hold each song once.
  for (Standin::DemoAccount::Playlist const& playlist : account.playlists) {
    std::set<std::string> const once(playlist.songIds.begin(), playlist.songIds.end());
    EXPECT_EQ(once.size(), playlist.songIds.size()) << playlist.name;
    std::set<std::string> artists;
    for (Standin::ServiceSong const& song : account.songs)
      if (once.count(song.id)) artists.insert(song.artist);
    // More than half as many artists as songs: a playlist of 10 songs needs at least 6.
    EXPECT_GT(artists.size(), playlist.songIds.size() / 2) << playlist.name;
  }
}

// The demo's service keeps a thumbs-up list of its own: a few catalogue
// songs, each thumbed up, never the whole catalogue unrated.
TEST_F(AccountTest, TheDemosThumbsUpListHoldsThumbedUpCatalogueSongs) {
  Standin::DemoAccount const account = Standin::makeDemoAccount("art.test", 0, 1, 1, 1);
  Standin::LastFm lastFm(server);
  Standin::serveDemoAccount(account, {}, server, service, lastFm);
  start();
  googlePlay->connect();
  ASSERT_TRUE(runUntil([&] { return googlePlay->state() == GooglePlayService::Connected && idle(); }));
  GooglePlayThumbsPlaylist thumbs{boost::weak_ptr<GooglePlaySession>(session())};
  boost::shared_ptr<ISongArray> held = thumbs.songArray();
  // Waits for at least one song, since an empty list would pass all the checks below.
  ASSERT_TRUE(runUntil([&] { return held->count() > 0 && idle(); }));
  std::set<std::string> catalogueIds;
  for (Standin::ServiceSong const& song : account.catalogue) catalogueIds.insert(song.id);
  // Integer division: a catalogue of 95 songs gives 9, so at most 8 may be in the list.
  EXPECT_LT(held->count(), account.catalogue.size() / 10);
  for (SongEntry const& entry : held->allEntries()) {
    EXPECT_EQ(catalogueIds.count(entry.song()->id()), 1u) << entry.song()->id();
    EXPECT_EQ(entry.song()->rating(), 5u) << entry.song()->id();
  }
}

TEST_F(NarrowCatalogueTest, SearchPagesHoldOnlyWhatWasAskedFor) {
  struct Case {
    std::string query;
    std::vector<std::string> words;
  };
  // The second query has capitals and two spaces: letter case and extra blanks must not matter.
  // The expected words are in lower case because they are looked up in lowered text.
  for (Case const& c : std::vector<Case>{{"river", {"river"}},
                                         {"Summer  Ensemble", {"summer", "ensemble"}},
                                         {"night gold", {"night", "gold"}}}) {
    std::string token;
    std::vector<SongEntry> const hits = session()->search(c.query, token);
    ASSERT_FALSE(hits.empty()) << c.query;
    EXPECT_LT(hits.size(), catalogue.size()) << c.query;
    for (SongEntry const& hit : hits) {
      // A word may stand in any of the three fields. The blanks between them keep a word from
      // matching across the end of one field and the start of the next.
      std::string const text = lowered(hit.song()->stringForKey("title") + " " +
                                       hit.song()->stringForKey("artist") + " " +
                                       hit.song()->stringForKey("album"));
      for (std::string const& word : c.words)
        EXPECT_NE(text.find(word), std::string::npos) << c.query << ": " << text;
    }
    // The artist's page that follows holds one artist's songs only.
    std::vector<SongEntry> const page = session()->search(c.query, token);
    // An assertion that ends the test, since page[0] is read below.
    ASSERT_FALSE(page.empty()) << c.query;
    for (SongEntry const& song : page)
      EXPECT_EQ(song.song()->stringForKey("artist"), page[0].song()->stringForKey("artist"))
          << c.query;
  }
  std::string token;
  EXPECT_TRUE(session()->search("no such words", token).empty());
}

TEST_F(NarrowCatalogueTest, AStationPlaysOnThroughTheCatalogue) {
  boost::shared_ptr<GooglePlayRadio> station =
      GooglePlayRadio::create("Demo", "st-1", boost::weak_ptr<GooglePlaySession>(session()));
  boost::shared_ptr<ISongArray> songs = station->songArray();
  songs->count();
  // One feed brings 25 songs.
  ASSERT_TRUE(runUntil([&] { return songs->allEntries().size() == 25; }));
  // Near the end of the feed the station asks again and gets the next songs
  // (asked until the first fetch has let go of its turn).
  ASSERT_TRUE(runUntil([&] {
    // Each poll asks again, so more than one further feed may arrive; the test therefore takes 50
    // songs or more.
    songs->entriesRemaining(2);
    return songs->allEntries().size() >= 50;
  }));
  std::vector<SongEntry> const entries = songs->allEntries();
  std::set<std::string> ids;
  for (SongEntry const& entry : entries) ids.insert(entry.song()->id());
  // Equal sizes mean that no song came twice, also across feeds.
  EXPECT_EQ(ids.size(), entries.size());
}

}  // namespace
}  // namespace Tulk
