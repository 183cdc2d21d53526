// What every playlist shares, the basic playlist and the remote shared
// playlist.
#include "core/model/i_playlist.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/contracts/album_art_stash.h"
#include "core/contracts/image_to_deliver.h"
#include "core/contracts/named_image.h"
#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/model/basic_playlist.h"
#include "core/googleplay/remote_google_playlist.h"
#include "core/model/sorted_song_array.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_session.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

// Checks basic playlists over sorted song lists and a remote playlist made from a fake session.
// The fixture sets up a fake application and a session on it; the tests then read results back
// from the playlist, its song list, the session's log or the requests noted by the art stash.
// Artwork is asked of the stash set in the application, so that stash must be in place before
// artwork() is called. Callbacks left on the main queue are run when the fixture goes.
class SongArtStash : public AlbumArtStash {
 public:
  boost::shared_ptr<PromisedImage> art(std::string const&, std::string const&,
                                       std::string const&, std::string const&, long) override {
    // Lookups by text are not recorded, so the artwork test passes only when the art is asked for
    // by song.
    return {};
  }
  boost::shared_ptr<PromisedImage> artForSong(boost::shared_ptr<ISong> const& song,
                                              long size) override {
    requests.push_back(song->id() + "|" + std::to_string(size));
    return boost::make_shared<ImageToDeliver>(size);
  }
  std::vector<std::string> requests;
};

// The session pointer is empty, so session() gives null on these playlists. The name comes from
// the id: "p" gives "Name p".
boost::shared_ptr<BasicPlaylist> basic(std::string const& id,
                                       boost::shared_ptr<ISongArray> const& songs) {
  return boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(), "Name " + id, id, songs);
}

// Any other kind of image gives an empty string, so a comparison with "noart" fails cleanly. The
// promise itself must not be null.
std::string imageName(boost::shared_ptr<PromisedImage> const& promise) {
  boost::shared_ptr<Gui::NamedImage> const image =
      boost::dynamic_pointer_cast<Gui::NamedImage>(promise->image());
  if (!image) return "";
  EXPECT_FALSE(image->tint().isValid());
  return image->name();
}

class PlaylistTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  PlaylistTest() : _app(FakeApp::install()), _session(FakeSession::create(_app)) {}
  // The body runs before the members are destroyed, so queued callbacks still find the application
  // and the session.
  ~PlaylistTest() override { Base::MainQueue::runPending(); }

  // Must stay declared before _session: members are initialized in this order, and the session is
  // created from the application.
  boost::shared_ptr<FakeApp> _app;
  boost::shared_ptr<FakeSession> _session;
};

TEST_F(PlaylistTest, SamenessIsByIdAlone) {
  boost::shared_ptr<ISongArray> const songs = boost::make_shared<SortedSongArray>();
  // Two separate objects with one id are the same playlist. The next pair shares its song list but
  // differs in the case of one letter, which is enough to tell them apart.
  EXPECT_TRUE(IPlaylist::isSamePlaylist(*basic("free", songs), *basic("free", songs)));
  EXPECT_FALSE(IPlaylist::isSamePlaylist(*basic("free", songs), *basic("Free", songs)));
}

TEST_F(PlaylistTest, BasicPlaylistKeepsItsNameAndTheDefaults) {
  boost::shared_ptr<SortedSongArray> const songs = boost::make_shared<SortedSongArray>();
  songs->addEntries({SongEntry(FakeSong::create("a"))});
  boost::shared_ptr<BasicPlaylist> const playlist = basic("p", songs);
  // The name given at construction stays, in keeping with isRenamable() being false.
  playlist->setName("Other");
  EXPECT_EQ("Name p", playlist->name());
  EXPECT_FALSE(playlist->isRemovable());
  EXPECT_FALSE(playlist->isRenamable());
  EXPECT_TRUE(playlist->keepsOwnOrder());
  EXPECT_FALSE(playlist->hasGroupings());
  EXPECT_TRUE(playlist->intents().empty());
  EXPECT_FALSE(playlist->session());
  // The move is refused although keepsOwnOrder() is true, and the list keeps its one entry.
  EXPECT_FALSE(playlist->moveSongs({songs->entryAt(0)}, SongEntry(), SongEntry()));
  EXPECT_EQ(1u, songs->count());

  playlist->setSelectedGrouping(SongGrouping(boost::weak_ptr<ISession>(), "T", "S", "album",
                                             "T", false, AlbumInfo("S", "T", "")));
  EXPECT_EQ("t-s", playlist->selectedGrouping().lastValue().id());
}

TEST_F(PlaylistTest, ArtworkIsTheFirstShownEntrysArtElseNoart) {
  boost::shared_ptr<SortedSongArray> const songs = boost::make_shared<SortedSongArray>();
  boost::shared_ptr<BasicPlaylist> const playlist = basic("p", songs);
  EXPECT_EQ("noart", imageName(playlist->artwork()));

  boost::shared_ptr<SongArtStash> const stash = boost::make_shared<SongArtStash>();
  _app->setAlbumArtStash(stash);
  // Added as b, a and shown by title as a, b. The single request "a|0" proves that artwork follows
  // the shown order, not the order of adding.
  songs->addEntries({SongEntry(FakeSong::create("b", {{"title", "B"}})),
                     SongEntry(FakeSong::create("a", {{"title", "A"}}))});
  songs->setSortDescriptors({{"title", true}});
  EXPECT_TRUE(playlist->artwork());
  EXPECT_EQ((std::vector<std::string>{"a|0"}), stash->requests);
}

TEST_F(PlaylistTest, FilterPredicateIsKeptAndPassedToTheList) {
  boost::shared_ptr<SortedSongArray> const songs = boost::make_shared<SortedSongArray>();
  songs->addEntries({SongEntry(FakeSong::create("a", {{"title", "Blue"}})),
                     SongEntry(FakeSong::create("b", {{"title", "Red"}}))});
  boost::shared_ptr<BasicPlaylist> const playlist = basic("p", songs);
  // The text "blue" finds the title "Blue", so case does not matter here and one of two songs
  // stays.
  playlist->setFilterPredicate(SongPredicate(std::string("title"), std::string("blue")));
  EXPECT_EQ("CONTAINS/title/blue", playlist->filterPredicate().fingerPrint());
  EXPECT_EQ(1u, songs->count());

  // Without a song list the predicate is still kept, and the artwork is the same as for an empty
  // list.
  BasicPlaylist empty(boost::weak_ptr<ISession>(), "E", "e", boost::shared_ptr<ISongArray>());
  empty.setFilterPredicate(SongPredicate(std::string("title"), std::string("red")));
  EXPECT_EQ("CONTAINS/title/red", empty.filterPredicate().fingerPrint());
  EXPECT_EQ("noart", imageName(empty.artwork()));
}

TEST_F(PlaylistTest, ARemotePlaylistFetchesWhenNoEarlierListIsHeld) {
  boost::shared_ptr<RemoteGooglePlaylist> const shared =
      RemoteGooglePlaylist::create("Shared", "sp-1", "token-1", _session);
  EXPECT_EQ("sp-1", shared->id());
  EXPECT_EQ("Shared", shared->name());
  EXPECT_EQ(_session, shared->session());

  boost::shared_ptr<ISongArray> first = shared->songArray();
  ASSERT_TRUE(first);
  // As long as first holds the list, a second call returns it and logs no second fetch.
  EXPECT_EQ(first, shared->songArray());
  _session->requestExecutor().addTaskAndWait([] {});
  EXPECT_EQ((std::vector<std::string>{"fetchShared token-1"}), _session->log());

  // The playlist does not keep the list alive: with the last outside reference gone, the next call
  // makes a new list and fetches again.
  first.reset();
  EXPECT_TRUE(shared->songArray());
  _session->requestExecutor().addTaskAndWait([] {});
  EXPECT_EQ(2u, _session->log().size());
}

TEST_F(PlaylistTest, ARemotePlaylistCanOnlyBeDeleted) {
  boost::shared_ptr<RemoteGooglePlaylist> const shared =
      RemoteGooglePlaylist::create("Shared", "sp-1", "token-1", _session);
  EXPECT_TRUE(shared->isRemovable());
  EXPECT_FALSE(shared->isRenamable());
  EXPECT_FALSE(shared->intentForSongs({SongEntry(FakeSong::create("a"))}));
  EXPECT_TRUE(shared->intents().empty());
  shared->addSongs({FakeSong::create("a")});
  EXPECT_FALSE(shared->moveSongs({}, SongEntry(), SongEntry()));
  shared->remove();
  // The log holds the removal alone, so neither addSongs nor the refused move reached the session.
  EXPECT_EQ((std::vector<std::string>{"removePlaylist sp-1"}), _session->log());

  // The playlist does not keep its session alive either. Without one, songArray() gives null and
  // remove() must simply return.
  _session.reset();
  EXPECT_FALSE(shared->songArray());
  shared->remove();
  _session = FakeSession::create(_app);
}

}  // namespace
}  // namespace Tulk
