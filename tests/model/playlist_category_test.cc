// Categories (types, default flags, icons, copies) and what every session
// shares (category lookup, ratings, busy value, playlist naming, schema).
#include "core/contracts/playlist_category.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/contracts/named_image.h"
#include "core/base/global_locale.h"
#include "core/model/basic_playlist.h"
#include "core/model/library_schema.h"
#include "core/model/sorted_song_array.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_session.h"
#include "tests/support/fake_song.h"
#include "tests/support/plain_session.h"

namespace Tulk {
namespace {

// The playlist has no session, an empty song array, and its id given twice, so a test can
// recognise it by one string.
boost::shared_ptr<IPlaylist> playlist(std::string const& id) {
  return boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(), id, id,
                                           boost::make_shared<SortedSongArray>());
}

// An icon that is not a named image gives "?" and a missing one gives "", so an unexpected kind of
// icon cannot pass for no icon. Named icons are also checked here for having no tint, which covers
// every row of the icon table that has one.
std::string iconOf(PlaylistCategory const& category) {
  boost::shared_ptr<Gui::NamedImage> const image =
      boost::dynamic_pointer_cast<Gui::NamedImage>(category.icon());
  if (!image) return category.icon() ? "?" : "";
  EXPECT_FALSE(image->tint().isValid()) << image->name();
  return image->name();
}

// Types 1 to 6 each have an icon. The values just outside, 0 and 7, and the negative one have
// none, yet type() still returns them unchanged instead of correcting them to a known type.
TEST(PlaylistCategoryTest, TypesGiveTheirIcons) {
  struct Case {
    int type;
    char const* icon;
  } const cases[] = {
      {1, "category-radio"},     {2, "category-library"},   {3, "category-allaccess"},
      {4, "category-artists"},   {5, "category-playlists"}, {6, "category-star"},
      {0, ""},                   {7, ""},                   {-1, ""},
  };
  for (Case const& c : cases) {
    PlaylistCategory const category("Name", c.type, true);
    EXPECT_EQ(c.type, category.type());
    EXPECT_EQ(c.icon, iconOf(category)) << c.type;
    EXPECT_EQ("Name", category.name());
    EXPECT_TRUE(category.isDefault());
    EXPECT_TRUE(category.playlists().empty());
    EXPECT_FALSE(category.singlePlaylist());
  }
  EXPECT_FALSE(PlaylistCategory("All", 2, false).isDefault());
}

TEST(PlaylistCategoryTest, TheDefaultCategoryIsNoCategory) {
  PlaylistCategory const none;
  EXPECT_EQ(0, none.type());
  EXPECT_EQ("", none.name());
  EXPECT_FALSE(none.isDefault());
  EXPECT_TRUE(none.playlists().empty());
  EXPECT_FALSE(none.icon());
}

// Copying duplicates the list but not the playlists in it: adding "b" to the copy leaves the
// original with one entry, while entry "a" is the same object in both. The icon is shared in the
// same way, and the name is separate.
TEST(PlaylistCategoryTest, CopiesShareThePlaylistsButNotTheVector) {
  PlaylistCategory original("Playlists", 5, false);
  original.playlists().push_back(playlist("a"));
  PlaylistCategory copy = original;
  copy.playlists().push_back(playlist("b"));
  copy.setName("Renamed");
  ASSERT_EQ(1u, original.playlists().size());
  EXPECT_EQ(original.playlists()[0], copy.playlists()[0]);
  EXPECT_EQ(original.icon(), copy.icon());
  EXPECT_EQ("Playlists", original.name());
}

// The app is declared before the session because the session is created from it, and members are
// initialised in declaration order.
class SessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  SessionTest() : _app(FakeApp::install()), _session(FakeSession::create(_app)) {}

  boost::shared_ptr<FakeApp> _app;
  boost::shared_ptr<FakeSession> _session;
};

TEST_F(SessionTest, CategoryOfTypeFindsTheFirstOfThatType) {
  PlaylistCategory radio("Radio", 1, false);
  PlaylistCategory all("All", 2, true);
  all.playlists().push_back(playlist("all"));
  // Two categories have type 2, and the one earlier in the list must win, so the order given here
  // decides the result.
  _session->setCategories({radio, all, PlaylistCategory("Other All", 2, false)});
  // The static type picks the form of the lookup. Through ISession it returns a category by value,
  // while through FakeSession it returns an optional reference into the session's own list.
  ISession& session = *_session;
  EXPECT_EQ("All", session.categoryOfType(2).name());
  EXPECT_EQ(1u, session.categoryOfType(2).playlists().size());
  EXPECT_TRUE(session.categoryOfType(2).isDefault());

  // The in-place form edits the session's own category.
  boost::optional<PlaylistCategory&> mine = _session->categoryOfType(1);
  ASSERT_TRUE(mine);
  mine->playlists().push_back(playlist("station"));
  EXPECT_EQ(1u, session.categoryOfType(1).playlists().size());
}

TEST_F(SessionTest, AMissingTypeGivesAFreshEmptyCategoryEveryTime) {
  ISession& session = *_session;
  PlaylistCategory missing = session.categoryOfType(4);
  EXPECT_EQ(0, missing.type());
  EXPECT_TRUE(missing.playlists().empty());
  // An edit of the answer stays with the caller: "no category" is still
  // empty for this session and for every other.
  missing.playlists().push_back(playlist("leak"));
  missing.setName("Changed");
  // A second session is asked as well, because one "no category" object shared between sessions
  // would carry the edit across to it.
  boost::shared_ptr<FakeSession> const other = FakeSession::create(_app);
  for (ISession* s : {static_cast<ISession*>(_session.get()), static_cast<ISession*>(other.get())}) {
    EXPECT_TRUE(s->categoryOfType(4).playlists().empty());
    EXPECT_EQ("", s->categoryOfType(4).name());
  }
  // The in-place form has nothing to hand out.
  EXPECT_FALSE(_session->categoryOfType(4));
}

TEST_F(SessionTest, SharedDefaults) {
  ISession& session = *_session;
  EXPECT_EQ((std::vector<int>{0, 1, 5}), session.allowedRatings());
  EXPECT_FALSE(session.busy().value());
  // The fixture installed a FakeApp, so the static cast is valid; it lets the two pointers be
  // compared as the same object.
  EXPECT_EQ(_app, boost::static_pointer_cast<FakeApp>(session.app()));
  EXPECT_TRUE(session.supportsUserPlaylists());
}

TEST_F(SessionTest, DefaultSearchEndsAfterTheFirstCallAndPlaylistsAreNamedAfterTheFirstSong) {
  PlainSession plain;
  std::string token;
  EXPECT_TRUE(plain.search("blue", token).empty());
  plain.createPlaylistFromSongs({});
  plain.createPlaylistFromSongs({FakeSong::create("s1", {{"title", "Blue"}}), FakeSong::create("s2")});
  plain.createPlaylistFromSongs({FakeSong::create("s3")});
  // An empty list gives the fixed name "New playlist". With songs, the first one's title is used
  // and later songs are ignored. A first song without a title gives an empty name, not the fixed
  // one.
  EXPECT_EQ((std::vector<std::string>{"New playlist", "Blue", ""}), plain.names);
}

// The two descriptions point at each other by name: "playlist" leads from Song to Playlist and
// "songs" leads back. Renaming one entity therefore means changing the destination in the other as
// well.
TEST(LibrarySchemaTest, SongsAndPlaylistsAreKeyedByIdAndRelated) {
  struct Case {
    Base::EntityDescription entity;
    char const* name;
    char const* relation;
    int kind;
    char const* destination;
  } const cases[] = {
      {songEntityDescription(), "Song", "playlist", 1, "Playlist"},
      {playlistEntityDescription(), "Playlist", "songs", 0, "Song"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(c.name, c.entity.name());
    // The id is the only declared attribute, so titles, ratings and other song values are stored
    // without appearing in the schema.
    ASSERT_EQ(1u, c.entity.attributes().size());
    EXPECT_EQ("id", c.entity.keyAttributeName());
    EXPECT_EQ(8u, c.entity.keyAttribute().type());
    ASSERT_EQ(1u, c.entity.relationships().size());
    // Dereferencing begin() is valid only because the assertion above ends the test unless there
    // is exactly one relationship.
    Base::RelationshipDescription const& relation = *c.entity.relationships().begin();
    EXPECT_EQ(c.relation, relation.name());
    EXPECT_EQ(c.kind, relation.kind());
    EXPECT_EQ(c.destination, relation.destination());
  }
}

}  // namespace
}  // namespace Tulk
