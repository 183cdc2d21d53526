// Union playlists: names, members, the weakly kept union list, drops.
#include "core/model/union_playlist.h"

#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/model/basic_playlist.h"
#include "tests/model/merged_test_util.h"

namespace Tulk {
namespace {

using namespace testing_merged;

// A playlist over a given list (possibly none) that accepts drops or not.
class MemberPlaylist : public BasicPlaylist {
 public:
  // The session is an empty weak pointer, so a member needs no service behind it. Both songs and
  // dropIntent may be null: the first stands for a member without a list, the second for one that
  // refuses drops.
  MemberPlaylist(std::string const& name, boost::shared_ptr<ISongArray> const& songs,
                 boost::shared_ptr<ISongIntent> const& dropIntent = nullptr)
      : BasicPlaylist(boost::weak_ptr<ISession>(), name, "all", songs),
        _dropIntent(dropIntent) {}
  // The songs are ignored: a member gives the same answer to every drop, and null means it
  // refuses.
  boost::shared_ptr<ISongIntent> intentForSongs(std::vector<SongEntry> const&) override {
    return _dropIntent;
  }

 private:
  boost::shared_ptr<ISongIntent> _dropIntent;
};

// Each character of ids becomes one entry, so "AB" gives a member with the entries A and B.
boost::shared_ptr<IPlaylist> playlist(std::string const& name, std::string const& ids) {
  boost::shared_ptr<MemberArray> const songs = boost::make_shared<MemberArray>();
  songs->addEntries(entries(ids));
  return boost::make_shared<MemberPlaylist>(name, songs);
}

class UnionPlaylistTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  // Handlers still queued on the main queue run here, so they do not spill into the next test.
  void TearDown() override { Base::MainQueue::runPending(); }
};

TEST_F(UnionPlaylistTest, ShowsTheOnlyMembersNameElseItsOwn) {
  UnionPlaylist library("all", "My Library");
  EXPECT_EQ("My Library", library.name());
  library.setPlaylists({playlist("Mine", "A")});
  EXPECT_EQ("Mine", library.name());
  // With two members neither name can stand for the whole, so the union's own name returns.
  library.setPlaylists({playlist("Mine", "A"), playlist("Theirs", "B")});
  EXPECT_EQ("My Library", library.name());
  library.setName("Everything");
  EXPECT_EQ("Everything", library.name());
  EXPECT_EQ("all", library.id());
  EXPECT_FALSE(library.session());
}

TEST_F(UnionPlaylistTest, RecomputesOnlyWhenTheMembersOrTheirOrderChange) {
  UnionPlaylist library("all", "My Library");
  boost::shared_ptr<IPlaylist> const a = playlist("a", "AB");
  boost::shared_ptr<IPlaylist> const b = playlist("b", "BC");
  library.setPlaylists({a, b});
  // Holding the list matters here: the playlist keeps it only weakly, and the recomputation counts
  // below must come from one object.
  boost::shared_ptr<UnionSongArray> const songs =
      boost::dynamic_pointer_cast<UnionSongArray>(library.songArray());
  ASSERT_TRUE(songs);
  EXPECT_EQ("ABC", settled(*songs));
  // Read after settling, so the work caused by the first setPlaylists is already in the baseline.
  std::uint64_t const before = songs->recomputeCount();

  // The pending count is read before anything settles, since settling would hide a recomputation
  // queued needlessly.
  library.setPlaylists({a, b});
  EXPECT_EQ(0, songs->pendingRecomputes());
  // The ids stay ABC, yet the order counts: where two members hold differing copies of a song, the
  // later member's copy wins.
  library.setPlaylists({b, a});
  EXPECT_EQ("ABC", settled(*songs));
  EXPECT_EQ(before + 1, songs->recomputeCount());
  library.setPlaylists({b});
  EXPECT_EQ("BC", settled(*songs));
}

TEST_F(UnionPlaylistTest, TheListIsKeptOnlyWhileSomeoneHoldsIt) {
  UnionPlaylist library("all", "My Library");
  library.setPlaylists({playlist("a", "A")});
  boost::shared_ptr<ISongArray> first = library.songArray();
  EXPECT_EQ(first, library.songArray());
  // A queued recomputation keeps it too, until it has run.
  EXPECT_EQ("A", settled(dynamic_cast<UnionSongArray&>(*first)));
  boost::weak_ptr<ISongArray> const weak = first;
  first.reset();
  // The recomputation task may hold the list for a moment after it has run, so expiry is awaited
  // rather than checked at once.
  EXPECT_TRUE(eventually([&] { return weak.expired(); }));

  // Members changed while nobody held the list: the next list has them.
  library.setPlaylists({playlist("b", "XY")});
  boost::shared_ptr<ISongArray> const second = library.songArray();
  EXPECT_EQ("XY", settled(dynamic_cast<UnionSongArray&>(*second)));
}

TEST_F(UnionPlaylistTest, AMemberWithoutAListIsSkipped) {
  UnionPlaylist library("all", "My Library");
  // Taken before any members are set, so the list already handed out has to pick them up.
  boost::shared_ptr<ISongArray> const songs = library.songArray();
  library.setPlaylists({boost::make_shared<MemberPlaylist>("gone", nullptr),
                        playlist("b", "AB")});
  EXPECT_EQ("AB", settled(dynamic_cast<UnionSongArray&>(*songs)));
}

TEST_F(UnionPlaylistTest, DropsGoToTheFirstMemberThatAccepts) {
  auto const log = boost::make_shared<std::vector<std::string>>();
  auto const accept = boost::make_shared<RecordingIntent>("Add", "second", log);
  UnionPlaylist library("all", "My Library");
  // With no members there is nobody to take the drop, so the result is null.
  EXPECT_FALSE(library.intentForSongs(entries("A")));
  // The first member has no drop intent and answers null, which makes the union go on to the
  // second.
  library.setPlaylists(
      {boost::make_shared<MemberPlaylist>("refuses", boost::make_shared<MemberArray>()),
       boost::make_shared<MemberPlaylist>("accepts", boost::make_shared<MemberArray>(), accept)});
  EXPECT_EQ(accept, library.intentForSongs(entries("A")));
}

// The search typed in the playlist narrows its list, also one made again
// after every holder had let the first go.
TEST_F(UnionPlaylistTest, FilterReachesTheMembersListsAndAListMadeAgain) {
  boost::shared_ptr<MemberArray> const songs = boost::make_shared<MemberArray>();
  songs->addEntries(entries("AB"));
  UnionPlaylist library("all", "My Library");
  library.setPlaylists({boost::make_shared<MemberPlaylist>("a", songs)});
  boost::shared_ptr<ISongArray> shown = library.songArray();
  library.setFilterPredicate(SongPredicate(
      SongPredicate::Test([](ISong const& s) { return s.id() == "A"; }), "only-A"));
  EXPECT_EQ("only-A", songs->filterPredicate().fingerPrint());
  // The first round checks the list held while the filter was set, the second the one requested
  // after letting it go.
  for (char const* made : {"first", "again"}) {
    SCOPED_TRACE(made);
    ASSERT_TRUE(eventually([&] {
      return dynamic_cast<UnionSongArray&>(*shown).pendingRecomputes() == 0;
    }));
    ASSERT_EQ(1u, shown->count());
    EXPECT_EQ("A", shown->entryAt(0).entryId());
    // Released before asking again, because songArray() returns the same list as long as someone
    // holds it.
    shown.reset();
    shown = library.songArray();
  }
}

}  // namespace
}  // namespace Tulk
