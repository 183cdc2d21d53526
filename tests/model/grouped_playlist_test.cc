// Grouped playlists: the folding rules of the four groupings, publication
// off the main thread, narrowing by a selected grouping, and playlists that
// go away while their groupings are computed.
#include "core/model/grouped_playlist.h"

#include <future>

#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/model/grouping_as_playlist.h"
#include "tests/model/merged_test_util.h"
#include "tests/support/fake_app.h"
#include "tests/support/account_library.h"

namespace Tulk {
namespace {

using namespace testing_merged;

// Checks groupings in two ways: directly, by passing small song tables to the static
// computeGroupings, and through playlists over a live source, where the work is queued on the fake
// app's executor and the results are published as observable values. Because of that queue, a
// playlist test drains the executor and the main queue before it reads the last value. Blocking
// the executor, or stalling one song's read, freezes a recalculation so that bursts of changes and
// early destruction can be tested. The later tests select a grouping, which narrows the playlist's
// song array and leaves the source whole.
typedef std::map<std::string, std::string> Texts;

// Ids follow position, s0, s1 and so on, so songs with identical texts remain separate entries.
std::vector<SongEntry> songs(std::vector<Texts> const& texts) {
  std::vector<SongEntry> list;
  for (std::size_t i = 0; i < texts.size(); ++i)
    list.push_back(entry("s" + std::to_string(i), texts[i]));
  return list;
}

// "title|subtitle|id" of every grouping, in published order.
std::vector<std::string> describe(std::vector<SongGrouping> const& groupings) {
  std::vector<std::string> lines;
  for (SongGrouping const& g : groupings)
    lines.push_back(g.title() + "|" + g.subtitle() + "|" + g.id());
  return lines;
}

class GroupedPlaylistTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  void SetUp() override { _app = FakeApp::install(); }
  void TearDown() override {
    // Lets recalculations still queued by the test finish while its app is installed.
    drainApp();
    Base::MainQueue::runPending();
  }

  // Waits until everything queued on the application's executor has run.
  void drainApp() {
    // The marker task keeps the promise after the tasks queued before it, which relies on the
    // executor running them in order. It may capture the promise by reference because this method
    // waits for it before returning.
    std::promise<void> done;
    _app->perform([&done] { done.set_value(); });
    done.get_future().wait();
    // Delivers what the finished tasks posted to the main queue. Work that this delivery queues on
    // the executor in turn is not waited for, so a test that needs another round has to drain
    // again.
    Base::MainQueue::runPending();
  }

  // Holds the application's executor until the returned promise is kept.
  std::shared_ptr<std::promise<void>> blockApp() {
    auto const gate = std::make_shared<std::promise<void>>();
    // A shared future can be copied into the task, while a plain one can only be moved. The caller
    // must keep the promise before calling drainApp, or the drain waits behind the blocked task
    // for ever.
    std::shared_future<void> const opened = gate->get_future().share();
    _app->perform([opened] { opened.wait(); });
    return gate;
  }

  boost::shared_ptr<FakeApp> _app;
};

// The Wall case pins an edge of the folding. In id order its songs are wall-a, wall-a-c and
// wall-b, so the album "Wall-A" stands between the two "Wall" groupings and they are not joined as
// Various Artists. The published order is a different one, by artist first, which puts "Wall-A" by
// C last.
TEST_F(GroupedPlaylistTest, FoldsGroupingsByTheRulesOfEachKind) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::vector<Texts> songs;
    std::vector<std::string> expected;
  };
  // In the expected ids the texts are in lower case, a leading article is dropped and an absent
  // second part is written as zzzzzzz, so "The Beatles" gives beatles-zzzzzzz. When an album turns
  // into Various Artists its id changes too, and it can then meet a grouping that already had that
  // id, as "The Hits" shows.
  std::vector<Case> const cases = {
      {"no songs", {"artist"}, {}, {}},
      {"artists fold articles and case; empty artists are left out",
       {"artist"},
       {{{"artist", "The Beatles"}}, {{"artist", "beatles"}}, {{"title", "no artist"}}},
       {"*||beatles-zzzzzzz"}},
      {"an album by one artist keeps the artist",
       {"album", "artist"},
       {{{"album", "Hits"}, {"artist", "A"}}, {{"album", "hits"}, {"artist", "A"}}},
       {"Hits|A|hits-a"}},
      {"an album by two artists is Various Artists",
       {"album", "artist"},
       {{{"album", "Hits"}, {"artist", "A"}}, {{"album", "Hits"}, {"artist", "B"}}},
       {"Hits|Various Artists|hits-various artists"}},
      {"titles equal but for case join across artists",
       {"album", "artist"},
       {{{"album", "Hits"}, {"artist", "A"}}, {{"album", "HITS"}, {"artist", "B"}}},
       {"Hits|Various Artists|hits-various artists"}},
      {"artists that differ only in case make an album Various Artists",
       {"album", "artist"},
       {{{"album", "Hits"}, {"artist", "Abba"}}, {{"album", "Hits"}, {"artist", "ABBA"}}},
       {"Hits|Various Artists|hits-various artists"}},
      {"an album without an artist joins the same title by an artist",
       {"album", "artist"},
       {{{"album", "Hits"}}, {{"album", "Hits"}, {"artist", "A"}}, {{"album", "Solo"}}},
       {"Hits|Various Artists|hits-various artists", "Solo||solo-zzzzzzz"}},
      {"an album become Various Artists takes in the titles of that id",
       {"album", "artist"},
       {{{"album", "The Hits"}, {"artist", "Various Artists"}},
        {{"album", "Hits"}, {"artist", "B"}},
        {{"album", "Hits"}, {"artist", "A"}}},
       {"Hits|Various Artists|hits-various artists"}},
      {"one title apart from itself in id order makes two albums",
       {"album", "artist"},
       {{{"album", "Wall"}, {"artist", "B"}},
        {{"album", "Wall-A"}, {"artist", "C"}},
        {{"album", "Wall"}, {"artist", "A"}}},
       {"Wall|A|wall-a", "Wall|B|wall-b", "Wall-A|C|wall-a-c"}},
      {"albums order by artist first",
       {"album", "artist"},
       {{{"album", "Zeta"}, {"artist", "Abba"}}, {{"album", "Alpha"}, {"artist", "Yes"}}},
       {"Zeta|Abba|zeta-abba", "Alpha|Yes|alpha-yes"}},
      {"genres", {"genre"},
       {{{"genre", "Rock"}}, {{"genre", "rock"}}, {{"genre", "Jazz"}}},
       {"Jazz||jazz-zzzzzzz", "Rock||rock-zzzzzzz"}},
      {"album artists", {"albumArtist"},
       {{{"albumArtist", "B"}}, {{"albumArtist", "A"}}},
       {"A||a-zzzzzzz", "B||b-zzzzzzz"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines =
        describe(GroupedPlaylist::computeGroupings(songs(c.songs), c.keys, SongPredicate()));
    // The loop below indexes both lists with one counter, so unequal sizes must stop the test
    // here.
    ASSERT_EQ(c.expected.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // "*": which of the folded groupings gives the title is left open.
      std::string const& want = c.expected[i];
      // Compares from the first bar onwards: "*||beatles-zzzzzzz" loses its star, and "The
      // Beatles||beatles-zzzzzzz" loses its title, which leaves the same text on both sides.
      if (want[0] == '*')
        EXPECT_EQ(want.substr(1), lines[i].substr(lines[i].find('|')));
      else
        EXPECT_EQ(want, lines[i]);
    }
  }
}

TEST_F(GroupedPlaylistTest, GenresAreMultiImageWithOneAlbumPerArtistAndAlbum) {
  std::vector<SongGrouping> const groupings = GroupedPlaylist::computeGroupings(
      songs({{{"genre", "Rock"}, {"artist", "The Band"}, {"album", "Live"}},
             {{"genre", "Rock"}, {"artist", "band"}, {"album", "live"}},
             {{"genre", "Rock"}, {"artist", "Band"}, {"album", "Studio"}}}),
      {"genre"}, SongPredicate());
  ASSERT_EQ(1u, groupings.size());
  EXPECT_TRUE(groupings[0].multiImage());
  // "The Band" with "Live" and "band" with "live" fold into one album; "Studio" is the second.
  // Three songs therefore give two album infos.
  EXPECT_EQ(2u, groupings[0].albumInfos().size());

  std::vector<SongGrouping> const albums = GroupedPlaylist::computeGroupings(
      songs({{{"album", "Live"}, {"artist", "A"}}}), {"album", "artist"}, SongPredicate());
  ASSERT_EQ(1u, albums.size());
  EXPECT_FALSE(albums[0].multiImage());
}

TEST_F(GroupedPlaylistTest, AGroupingGathersItsAlbumsAndKeepsASingleSession) {
  boost::shared_ptr<FakeSession> const one = FakeSession::create(_app);
  boost::shared_ptr<FakeSession> const two = FakeSession::create(_app);
  auto const song = [](boost::shared_ptr<FakeSession> const& session, int i,
                       std::string const& artist, std::string const& album) {
    return SongEntry(sessionSong(session, "s" + std::to_string(i),
                                 {{"artist", artist}, {"album", album}}),
                     "e" + std::to_string(i));
  };
  // Nine songs of one artist over five albums in one session; a second
  // artist whose songs come from two sessions.
  std::vector<SongEntry> list;
  // Songs 0 to 4 bring Album 0 to Album 4 and songs 5 to 8 repeat the first four, so nine songs
  // must yield five albums without duplicates.
  for (int i = 0; i < 9; ++i) list.push_back(song(one, i, "Abba", "Album " + std::to_string(i % 5)));
  list.push_back(song(one, 9, "Yes", "Close"));
  list.push_back(song(two, 10, "yes", "Fragile"));
  std::vector<SongGrouping> const groupings =
      GroupedPlaylist::computeGroupings(list, {"artist"}, SongPredicate());
  ASSERT_EQ(2u, groupings.size());
  std::vector<std::string> albums;
  for (AlbumInfo const& album : groupings[0].albumInfos()) albums.push_back(album.album());
  EXPECT_EQ((std::vector<std::string>{"Album 0", "Album 1", "Album 2", "Album 3", "Album 4"}),
            albums);
  EXPECT_EQ(boost::shared_ptr<ISession>(one), groupings[0].originatingSession());
  // "Yes" and "yes" fold into one grouping, which gathers "Close" and "Fragile" from the two
  // sessions.
  EXPECT_EQ(2u, groupings[1].albumInfos().size());
  // With songs from more than one session there is no single origin to report, so the pointer is
  // null.
  EXPECT_FALSE(groupings[1].originatingSession());
}

TEST_F(GroupedPlaylistTest, PublishesOverTheSourceAndFollowsIt) {
  boost::shared_ptr<SortedSongArray> const source = boost::make_shared<SortedSongArray>();
  source->addEntries(songs({{{"artist", "A"}}, {{"artist", "B"}}}));
  boost::shared_ptr<GroupedPlaylist> const artists = GroupedPlaylist::artists(source);
  EXPECT_EQ("GROUPED:artist", artists->id());
  EXPECT_EQ("Artists", artists->name());
  EXPECT_EQ("GROUPED:album:artist", GroupedPlaylist::albums(source)->id());
  // The factory returns before the groupings are computed, so they can be read only after the
  // drain.
  drainApp();
  EXPECT_EQ(2u, artists->groupings().lastValue().size());

  source->addEntries({entry("c", {{"artist", "C"}})});
  // A source change takes several steps: the main queue requests the recalculation, the executor
  // computes it, and the result is published. One drain may end between two of them, so the drain
  // is repeated until the third artist shows.
  EXPECT_TRUE(eventually([&] {
    drainApp();
    return artists->groupings().lastValue().size() == 3;
  }));
}

TEST_F(GroupedPlaylistTest, ABurstOfChangesPublishesOnce) {
  boost::shared_ptr<SortedSongArray> const source = boost::make_shared<SortedSongArray>();
  boost::shared_ptr<GroupedPlaylist> const artists = GroupedPlaylist::artists(source);
  // Finishes the first calculation over the empty source, so the value seen at connecting is an
  // empty list and not part of the burst.
  drainApp();
  auto const published = boost::make_shared<std::vector<std::size_t>>();
  auto const token = artists->groupings().connect(
      [published](std::vector<SongGrouping> groupings) {
        published->push_back(groupings.size());
      },
      Base::defaultExecutor());
  Base::MainQueue::runPending();
  ASSERT_EQ(1u, published->size());  // the value at connecting

  // With the executor held, none of the three changes can be computed before the others have
  // arrived.
  auto const gate = blockApp();
  source->addEntries({entry("a", {{"artist", "A"}})});
  source->addEntries({entry("b", {{"artist", "B"}})});
  source->addEntries({entry("c", {{"artist", "C"}})});
  Base::MainQueue::runPending();  // three recalculations requested
  gate->set_value();
  drainApp();
  // The 0 is the value at connecting and the 3 is the whole burst. Sizes 1 and 2 never appear, so
  // no intermediate state was published.
  EXPECT_EQ((std::vector<std::size_t>{0, 3}), *published);
}

// A song whose first read waits until the test lets it go.
class SlowSong : public FakeSong {
 public:
  SlowSong() : FakeSong("slow") { setString("artist", "Slow"); }
  std::string stringForKey(std::string const& key) const override {
    if (key == "artist") {
      // The first reader reports that it has entered and then blocks until released. Another
      // thread reading the artist meanwhile would block in call_once as well, so the test must not
      // read it on the main thread before the release.
      std::call_once(_first, [this] {
        _entered.set_value();
        _release.get_future().wait();
      });
    }
    return FakeSong::stringForKey(key);
  }
  // These are mutable because the const stringForKey changes them. Each promise hands out its
  // future once: the test takes the one of _entered, the song the one of _release.
  mutable std::once_flag _first;
  mutable std::promise<void> _entered;
  mutable std::promise<void> _release;
};

TEST_F(GroupedPlaylistTest, APlaylistDestroyedDuringARecalculationPublishesNothing) {
  boost::shared_ptr<SlowSong> const slow = boost::make_shared<SlowSong>();
  std::future<void> entered = slow->_entered.get_future();
  boost::shared_ptr<SortedSongArray> const source = boost::make_shared<SortedSongArray>();
  source->addEntries({SongEntry(slow, "slow")});
  boost::shared_ptr<GroupedPlaylist> artists = GroupedPlaylist::artists(source);
  auto const published = boost::make_shared<int>(0);
  auto const token = artists->groupings().connect(
      [published](std::vector<SongGrouping>) { ++*published; }, Base::defaultExecutor());
  entered.wait();  // the task is computing, holding no reference

  boost::weak_ptr<GroupedPlaylist> const weak = artists;
  artists.reset();
  // This was the last strong reference, so the playlist is gone while its task is still inside the
  // song's read.
  EXPECT_TRUE(weak.expired());
  // Released only after the playlist is known to be gone, so the task must cope with finding
  // nothing to publish to.
  slow->_release.set_value();
  drainApp();
  EXPECT_EQ(1, *published);  // only the value at connecting
}

TEST_F(GroupedPlaylistTest, TheFilterLimitsTheGroupingsNotTheList) {
  boost::shared_ptr<SortedSongArray> const source = boost::make_shared<SortedSongArray>();
  source->addEntries(songs({{{"artist", "A"}}, {{"artist", "B"}}}));
  boost::shared_ptr<GroupedPlaylist> const artists = GroupedPlaylist::artists(source);
  // This predicate rejects every song, which separates the two effects: the groupings become empty
  // while the song array still counts both songs.
  artists->setFilterPredicate(
      SongPredicate(SongPredicate::Test([](ISong const&) { return false; }), "none"));
  drainApp();
  EXPECT_TRUE(artists->groupings().lastValue().empty());
  EXPECT_EQ(2u, artists->songArray()->count());

  artists->setFilterPredicate(SongPredicate(std::string("artist"), std::string("B")));
  drainApp();
  EXPECT_EQ((std::vector<std::string>{"B||b-zzzzzzz"}),
            describe(artists->groupings().lastValue()));
}

TEST_F(GroupedPlaylistTest, SelectingAGroupingShowsExactlyItsSongs) {
  boost::shared_ptr<SortedSongArray> const source = boost::make_shared<SortedSongArray>();
  source->addEntries(songs({{{"album", "Hits"}, {"artist", "A"}},
                            {{"album", "hits"}, {"artist", "A"}},
                            {{"album", "Other"}, {"artist", "A"}}}));
  boost::shared_ptr<GroupedPlaylist> const albums = GroupedPlaylist::albums(source);
  // Built by hand instead of taken from the published groupings, so the test needs no drain before
  // selecting.
  SongGrouping const hits(boost::weak_ptr<ISession>(), "Hits", "A", "album", "Hits",
                          false, AlbumInfo("A", "Hits", ""));
  albums->setSelectedGrouping(hits);
  EXPECT_EQ(hits, albums->selectedGrouping().lastValue());
  // Selection compares the album text exactly. "hits" would fold into the same grouping when
  // groupings are computed, yet only the song whose album is spelled "Hits" is shown.
  EXPECT_EQ(1u, albums->songArray()->count());
  EXPECT_EQ("Hits", albums->songArray()->entryAt(0).song()->stringForKey("album"));

  // An empty grouping clears the selection, so all three songs return.
  albums->setSelectedGrouping(SongGrouping());
  EXPECT_EQ(3u, albums->songArray()->count());
  EXPECT_EQ(3u, source->count());
}

TEST_F(GroupedPlaylistTest, HasGroupingsSaysSoOnStandardOutputAndTakesNoDrops) {
  boost::shared_ptr<GroupedPlaylist> const genres =
      GroupedPlaylist::genres(boost::make_shared<SortedSongArray>());
  ::testing::internal::CaptureStdout();
  // Called twice because the line is printed on each call, not just the first.
  EXPECT_TRUE(genres->hasGroupings());
  EXPECT_TRUE(genres->hasGroupings());
  EXPECT_EQ("groupings trigger\ngroupings trigger\n", ::testing::internal::GetCapturedStdout());
  EXPECT_FALSE(genres->intentForSongs(entries("A")));
}

TEST_F(GroupedPlaylistTest, AGroupingPlaylistSelectsItsGroupingWhenAskedForSongs) {
  boost::shared_ptr<SortedSongArray> const source = boost::make_shared<SortedSongArray>();
  source->addEntries(songs({{{"artist", "A"}}, {{"artist", "B"}}}));
  boost::shared_ptr<GroupedPlaylist> const artists = GroupedPlaylist::artists(source);
  drainApp();
  std::vector<SongGrouping> const groupings = artists->groupings().lastValue();
  ASSERT_EQ(2u, groupings.size());
  // Both wrappers share one parent playlist and so one selection: whichever was last asked for its
  // songs decides what the parent shows.
  boost::shared_ptr<GroupingAsPlaylist> const a = GroupingAsPlaylist::create(artists, groupings[0]);
  boost::shared_ptr<GroupingAsPlaylist> const b = GroupingAsPlaylist::create(artists, groupings[1]);
  // The id is the parent's, so both wrappers have the same one; the name comes from the grouping's
  // title.
  EXPECT_EQ("GROUPED:artist", b->id());
  EXPECT_EQ("B", b->name());
  EXPECT_FALSE(a->artwork());  // no album-art stash installed

  auto const selections = boost::make_shared<int>(0);
  auto const token = artists->selectedGrouping().connect(
      [selections](SongGrouping) { ++*selections; }, Base::defaultExecutor());
  // Delivers the value sent at connecting, so the counter stands at 1 before any songs are asked
  // for.
  Base::MainQueue::runPending();
  // Asking for the songs is what sets the parent's selection, as the next check confirms.
  EXPECT_EQ(1u, b->songArray()->count());
  EXPECT_EQ(groupings[1], artists->selectedGrouping().lastValue());
  EXPECT_EQ(1u, b->songArray()->count());  // asked again: no new selection
  Base::MainQueue::runPending();
  // One for connecting and one for selecting B; the second request found B already selected and
  // sent nothing.
  EXPECT_EQ(2, *selections);
  EXPECT_EQ("A", a->songArray()->entryAt(0).song()->stringForKey("artist"));
}

}  // namespace
}  // namespace Tulk
