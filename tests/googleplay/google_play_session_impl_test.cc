/*
 * Runs the session's record handling against a real store in a temporary folder, with no service
 * connected. Each test gets a fresh session from the fixture, feeds JSON text through
 * songsFromJson or reads the categories, and checks the resulting songs, entries and playlists.
 * One test goes the whole way round: JSON to songs, songs to stored records, records back into a
 * playlist. The store writes in the background, so both that test and the teardown have to wait
 * for it.
 */
#include "core/googleplay/google_play_session_impl.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "core/base/global_locale.h"
#include "core/model/i_playlist.h"
#include "core/model/library_schema.h"
#include "core/model/modifiable_playlist.h"
#include "core/model/song_array.h"
#include "core/model/song_library_playlist.h"
#include "tests/support/fake_app.h"

namespace Tulk {
namespace {

Json::Value parse(std::string const& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

// A session whose store is open, with its categories set up, and no
// service behind it.
class SessionRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Base::initGlobalLocale();
    app = FakeApp::install();
    // Each % becomes a random hex digit, so test runs going on at the same time do not share a
    // store.
    folder = boost::filesystem::temp_directory_path() /
             boost::filesystem::unique_path("tulk-records-%%%%-%%%%");
    boost::filesystem::create_directories(folder);
    session = GooglePlaySessionImpl::create(app);
    session->document()->open((folder / "store.db").string());
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(session->document()->isOpen());
    session->setupCategories();
  }
  void TearDown() override {
    // Taken before the reset, since the document is reached through the session. The folder may go
    // only once the last owner has let go of the document, so a test must not leave a strong
    // reference to it, or to the session, in anything that outlives its body: the wait below has
    // no time limit.
    boost::weak_ptr<Base::Document> document = session->document();
    session.reset();
    while (!document.expired()) boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
    IApp::setInstance(boost::shared_ptr<IApp>());
    boost::system::error_code ignored;
    // The overload taking an error code reports failure there instead of throwing, so a leftover
    // folder does not fail the test.
    boost::filesystem::remove_all(folder, ignored);
  }

  boost::shared_ptr<ModifiablePlaylist> ownPlaylist(std::string const& id) {
    Base::AttributeValues values;
    values.insert(std::make_pair("id", Base::AttributeValue(id)));
    return ModifiablePlaylist::create(
        session->document()->insert(playlistEntityDescription(), values,
                                    boost::weak_ptr<void const>(session)),
        session);
  }

  boost::shared_ptr<FakeApp> app;
  boost::filesystem::path folder;
  boost::shared_ptr<GooglePlaySessionImpl> session;
};

TEST_F(SessionRecordsTest, SongObjectsBecomeStoredSongs) {
  struct Case {
    // "ID" stands for the song id made in the loop, both here and in expected.
    char const* object;
    char const* key;
    std::string expected;  // "-" for no value
  } const cases[] = {
      {R"({"id":"ID","disc":0,"track":3})", "disc", "1"},
      {R"({"id":"ID","disc":0,"track":3})", "track", "3"},
      {R"({"id":"ID"})", "matchedKey", "ID"},
      {R"({"id":"ID"})", "playlist", "all"},
      {R"({"id":"ID"})", "artistId", ""},
      {R"({"id":"ID","matchedId":"0"})", "matchedKey", ""},
      {R"({"id":"ID","albumArtUrl":"//art.test/x.jpg"})", "albumArtUrl",
       "http://art.test/x.jpg"},
      {R"({"id":"ID","year":"1999"})", "year", "-"},
      {R"({"id":"ID","year":1999.0})", "year", "1999"},
      {R"({"id":"ID","title":"  Song  "})", "title", "Song"},
  };
  int n = 0;
  for (Case const& c : cases) {
    // Each case its own song: a live song keeps its first values.
    std::string const id = "a-" + std::to_string(++n);
    std::string object = c.object;
    // Replaces the first "ID" only, and the search is case-sensitive, so the keys "id" and
    // "matchedId" stay as they are. In the first case the object becomes
    // {"id":"a-1","disc":0,"track":3}, and disc must then read 1.
    object.replace(object.find("ID"), 2, id);
    SCOPED_TRACE(object + " " + c.key);
    std::vector<SongEntry> entries =
        session->songsFromJson(parse("[" + object + "]"), session->libraryPlaylist());
    ASSERT_EQ(entries.size(), 1u);
    boost::shared_ptr<ISong> song = entries[0].song();
    EXPECT_EQ(entries[0].entryId(), id);
    std::string const expected = std::string(c.expected) == "ID" ? id : c.expected;
    std::string const key = c.key;
    // A number that was not taken reads as 0: the year given as the text "1999" must do so, while
    // 1999.0 is kept as 1999.
    if (expected == "-")
      EXPECT_EQ(song->uintForKey(key), 0u);
    else if (key == "disc" || key == "track" || key == "year")
      EXPECT_EQ(std::to_string(song->uintForKey(key)), expected);
    else
      EXPECT_EQ(song->stringForKey(key), expected);
  }
}

TEST_F(SessionRecordsTest, MalformedElementsAndPagesChangeNothing) {
  EXPECT_TRUE(session->songsFromJson(Json::Value(), session->libraryPlaylist()).empty());
  // Of the five elements, the number, the text, the array and the object without an id are skipped
  // without stopping the rest, so only b-2 comes through.
  std::vector<SongEntry> entries = session->songsFromJson(
      parse(R"([1, "text", [], {"title":"no id"}, {"id":"b-2"}])"), session->libraryPlaylist());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].entryId(), "b-2");
  EXPECT_EQ(session->libraryPlaylist()->songArray()->count(), 1u);
}

TEST_F(SessionRecordsTest, StoredPlaylistSongsKeepTheEntryIdsTheFetchGave) {
  boost::shared_ptr<ModifiablePlaylist> playlist = ownPlaylist("pl-1");
  std::vector<SongEntry> fetched = session->songsFromJson(
      parse(R"([{"id":"a-1","playlistEntryId":"e-1"},{"id":"a-2"}])"), playlist);
  ASSERT_EQ(fetched.size(), 2u);
  EXPECT_EQ(fetched[0].entryId(), "e-1");
  EXPECT_EQ(fetched[1].entryId(), "a-2");

  // The store writes on its own executor; wait until both records are in.
  Base::Document::Objects records;
  // Up to 1000 tries with 10 ms pauses, about ten seconds. If the records never arrive, the loop
  // just ends and the comparison of ids below fails.
  for (int tries = 0; tries < 1000 && records.size() < 2; ++tries) {
    boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
    records = session->document()->fetch(songEntityDescription(),
                                         Base::DbPredicate("playlist", "pl-1", 0),
                                         boost::weak_ptr<void const>(session));
  }
  // A second playlist object under the same id, so that the entries checked come from the stored
  // records and not from the fetched list.
  boost::shared_ptr<ModifiablePlaylist> reloaded = ownPlaylist("pl-1");
  session->fillPlaylistFromStore(reloaded, records);
  std::vector<std::string> ids;
  for (SongEntry const& entry : reloaded->songArray()->allEntries()) ids.push_back(entry.entryId());
  // The fetch asks for no order, so the ids are sorted before comparing.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"a-2", "e-1"}));
}

TEST_F(SessionRecordsTest, CategoriesAfterSetUp) {
  std::vector<PlaylistCategory> categories = session->categories();
  // Fatal, because the indexes below reach up to 3.
  ASSERT_EQ(categories.size(), 4u);
  EXPECT_EQ(categories[0].name(), "All");
  ASSERT_EQ(categories[0].playlists().size(), 1u);
  EXPECT_EQ(categories[0].playlists()[0]->id(), "all");
  EXPECT_EQ(categories[2].name(), "Instant Mix");
  EXPECT_EQ(categories[3].playlists().size(), 4u);
}

// A start shows the stored library before the sign-in, which sets the
// categories up again: the lists shown first (and followed by the
// preferences) are the ones the session goes on with.
TEST_F(SessionRecordsTest, ASecondSetUpKeepsTheLibraryAndTheAutoPlaylistsShown) {
  std::vector<PlaylistCategory> const before = session->categories();
  // SetUp made the first call, so this is the second.
  session->setupCategories();
  std::vector<PlaylistCategory> const after = session->categories();
  ASSERT_EQ(after.size(), before.size());
  // The elements are pointers, so this asks for the very same playlist objects in the same order;
  // new ones with equal contents would fail.
  EXPECT_EQ(after[0].playlists(), before[0].playlists()) << "the library";
  EXPECT_EQ(after[3].playlists(), before[3].playlists()) << "the auto playlists";
}

}  // namespace
}  // namespace Tulk
