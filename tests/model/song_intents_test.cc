// The intents' names, confirmation texts and actions, and the drag manager.
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/model/add_to_playlist_intent.h"
#include "core/model/all_access_to_library_intent.h"
#include "core/model/basic_playlist.h"
#include "core/model/create_playlist_intent.h"
#include "core/googleplay/create_radio_intent.h"
#include "core/model/drag_manager.h"
#include "core/model/playlist_delete_intent.h"
#include "core/model/remove_from_library_intent.h"
#include "core/model/remove_from_playlist_intent.h"
#include "core/model/sorted_song_array.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_session.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

// A playlist that records what is done to it.
class RecordingPlaylist : public BasicPlaylist {
 public:
  // The id is fixed here as "id-" plus the first name; setName changes only the name. The playlist
  // has no session and starts with an empty list.
  explicit RecordingPlaylist(std::string const& name)
      : BasicPlaylist(boost::weak_ptr<ISession>(), name, "id-" + name,
                      boost::make_shared<SortedSongArray>()),
        _name(name) {}
  std::string name() override { return _name; }
  void setName(std::string const& name) override { _name = name; }
  // Writes one line per song, so a call with no songs leaves no trace in calls.
  void addSongs(std::vector<boost::shared_ptr<ISong>> const& songs) override {
    for (auto const& song : songs) calls.push_back("add " + (song ? song->id() : "-"));
  }
  void removeSongs(std::vector<SongEntry> const& entries) override {
    for (auto const& entry : entries) calls.push_back("remove " + entry.entryId());
  }
  // Only records the call. The object lives on until the test drops its own pointer.
  void remove() override { calls.push_back("remove playlist"); }

  std::vector<std::string> calls;

 private:
  std::string _name;
};

// Song id and entry id are given separately, so the logs show which of the two an intent passed
// on: adding logs "s1", removing logs "e2".
SongEntry entry(std::string const& songId, std::string const& entryId,
                std::string const& title = "") {
  return SongEntry(FakeSong::create(songId, {{"title", title}}), entryId);
}

class SongIntentsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  // The session is created from _app, so _app must stay declared before _session: members are
  // initialised in the order of their declaration.
  SongIntentsTest() : _app(FakeApp::install()), _session(FakeSession::create(_app)) {}
  // The destructor body runs before the members are released, so the session is drained while it
  // and the app still exist.
  ~SongIntentsTest() override { _session->drain(); }

  boost::shared_ptr<FakeApp> _app;
  boost::shared_ptr<FakeSession> _session;
};

TEST_F(SongIntentsTest, MenuTitlesAreExactlyAsWritten) {
  boost::shared_ptr<RecordingPlaylist> const playlist =
      boost::make_shared<RecordingPlaylist>("Road Trip");
  struct Case {
    boost::shared_ptr<ISongIntent> intent;
    char const* name;
  } const cases[] = {
      {boost::make_shared<AddToPlaylistIntent>(playlist), "Road Trip"},
      {boost::make_shared<AllAccessToLibraryIntent>(_session), "Add to Library"},
      {boost::make_shared<CreatePlaylistIntent>(_session), "New Playlist"},
      {boost::make_shared<RemoveFromLibraryIntent>(_session), "Remove from Library"},
      {boost::make_shared<RemoveFromPlaylistIntent>(playlist), "Remove from Playlist"},
  };
  for (Case const& c : cases) EXPECT_EQ(c.name, c.intent->name());

  struct RadioCase {
    bool allAccess;
    char const* column;
    char const* name;
  } const radios[] = {
      {true, "title", "Start Radio"},
      {true, "artist", "Start Radio for Artist"},
      {true, "album", "Start Radio for Album"},
      {false, "artist", "Create Instant Mix for Artist"},
      {false, "album", "Create Instant Mix for Album"},
      {false, "genre", "Create Instant Mix"},
      {false, "", "Create Instant Mix"},
  };
  // The access flag picks the wording, radio or instant mix, and the column picks the ending. Only
  // artist and album add one; title, genre and an empty column leave the plain name.
  for (RadioCase const& c : radios) {
    _session->setAllAccess(c.allAccess);
    EXPECT_EQ(c.name, CreateRadioIntent(_session, _app, c.column).name()) << c.column;
  }
}

TEST_F(SongIntentsTest, AddToPlaylistFollowsTheNameAndAddsTheSongs) {
  boost::shared_ptr<RecordingPlaylist> const playlist =
      boost::make_shared<RecordingPlaylist>("Road Trip");
  AddToPlaylistIntent intent(playlist);
  // The rename comes after the intent was made, so the intent must ask the playlist for its name
  // on each call and not keep a copy.
  playlist->setName("Night Drive");
  EXPECT_EQ("Night Drive", intent.name());
  intent.applyToEntries({entry("s1", "e1"), entry("s2", "e2")});
  intent.applyToEntries({});
  EXPECT_EQ((std::vector<std::string>{"add s1", "add s2"}), playlist->calls);
}

TEST_F(SongIntentsTest, DeleteAsksUntilThePlaylistIsGone) {
  boost::shared_ptr<RecordingPlaylist> playlist = boost::make_shared<RecordingPlaylist>("Road Trip");
  PlaylistDeleteIntent intent(playlist);
  EXPECT_EQ("Delete", intent.name());
  EXPECT_TRUE(intent.needsConfirmation());
  EXPECT_EQ("Are you sure you wish to delete Road Trip?", intent.confirmationText());
  // Acts at once without asking, so it is up to the caller to look at needsConfirmation first and
  // show the text.
  intent.apply();
  EXPECT_EQ((std::vector<std::string>{"remove playlist"}), playlist->calls);

  // Drops the last strong pointer. The intent holds the playlist weakly, so from here on it has
  // nothing to ask about, and each of its calls must cope with that.
  playlist.reset();
  EXPECT_FALSE(intent.needsConfirmation());
  EXPECT_EQ("", intent.confirmationText());
  intent.apply();  // nothing left to act on
}

TEST_F(SongIntentsTest, SessionIntentsActWhileTheSessionLives) {
  boost::shared_ptr<RecordingPlaylist> const library = boost::make_shared<RecordingPlaylist>("Library");
  _session->setLibraryPlaylist(library);
  AllAccessToLibraryIntent add(_session);
  RemoveFromLibraryIntent remove(_session);
  CreatePlaylistIntent create(_session);
  add.applyToEntries({entry("s1", "e1")});
  remove.applyToEntries({entry("s2", "e2")});
  // Without songs the new playlist gets the fixed name "New playlist". Otherwise it takes the
  // title of the first song, "Blue" here, even when that title is empty, as with s5.
  create.applyToEntries({});
  create.applyToEntries({entry("s3", "e3", "Blue"), entry("s4", "e4", "Red")});
  create.applyToEntries({entry("s5", "e5", "")});
  EXPECT_EQ((std::vector<std::string>{"addAllAccessToLibrary [s1]",
                                      "createUserPlaylist 'New playlist' []",
                                      "createUserPlaylist 'Blue' [s3,s4]",
                                      "createUserPlaylist '' [s5]"}),
            _session->log());
  // Removal goes straight to the library playlist with the entry id, which is why the session log
  // above has no line for it.
  EXPECT_EQ((std::vector<std::string>{"remove e2"}), library->calls);

  // The weakly held session is gone: nothing happens.
  boost::shared_ptr<FakeSession> gone = FakeSession::create(_app);
  // The second session shares the same library, so a removal that still got through would show up
  // as another line in its calls.
  gone->setLibraryPlaylist(library);
  AllAccessToLibraryIntent orphanAdd(gone);
  RemoveFromLibraryIntent orphanRemove(gone);
  // Drops the last strong pointer to the session; the two intents must not have kept it alive.
  gone.reset();
  orphanAdd.applyToEntries({entry("s1", "e1")});
  orphanRemove.applyToEntries({entry("s1", "e1")});
  EXPECT_EQ((std::vector<std::string>{"remove e2"}), library->calls);
}

TEST_F(SongIntentsTest, CreateRadioSelectsTheRadioCategoryAndPlays) {
  boost::shared_ptr<RecordingPlaylist> const station = boost::make_shared<RecordingPlaylist>("Station");
  // The station is what the fake session answers createRadio with. Without it the call yields no
  // playlist, as the next test uses.
  _session->setStation(station);
  CreateRadioIntent intent(_session, _app, "artist");
  intent.applyToEntries({entry("s1", "e1")});
  // The result of the radio call is handled later than applyToEntries, so the session is drained
  // before the logs are read.
  _session->drain();
  EXPECT_EQ((std::vector<std::string>{"createRadio s1 artist"}), _session->log());
  // The category is selected before the playlist is set, and the playlist starts to play.
  EXPECT_EQ((std::vector<std::string>{"selectCategory 1", "setCurrentPlaylist id-Station play"}),
            _app->calls());
  EXPECT_EQ(station, _app->currentPlaylist());
}

TEST_F(SongIntentsTest, CreateRadioNeedsOneSongAndAStation) {
  CreateRadioIntent intent(_session, _app, "title");
  intent.applyToEntries({entry("s1", "e1"), entry("s2", "e2")});
  intent.applyToEntries({});
  _session->drain();
  // Two songs or none must not even reach the service, so the log stays empty.
  EXPECT_TRUE(_session->log().empty());

  // The service call failed: the category and the playlist stay.
  intent.applyToEntries({entry("s3", "e3")});
  _session->drain();
  // With exactly one song the request does go out, but no station was set in this test, so the app
  // must be left untouched.
  EXPECT_EQ((std::vector<std::string>{"createRadio s3 title"}), _session->log());
  EXPECT_TRUE(_app->calls().empty());
}

TEST_F(SongIntentsTest, TheDragManagerKeepsTheLastDrag) {
  DragManager& drags = _app->dragManager();
  EXPECT_TRUE(drags.draggedSongs().empty());
  boost::shared_ptr<ISongArray> const source = boost::make_shared<SortedSongArray>();
  drags.setDraggedSongs(source, {entry("s1", "e1"), entry("s2", "e2")});
  ASSERT_EQ(2u, drags.draggedSongs().size());
  EXPECT_EQ("e2", drags.draggedSongs()[1].entryId());
  // A new drag replaces the earlier songs and does not add to them: the count goes from two to
  // one.
  drags.setDraggedSongs(source, {entry("s3", "e3")});
  ASSERT_EQ(1u, drags.draggedSongs().size());
  EXPECT_EQ("e3", drags.draggedSongs()[0].entryId());
}

}  // namespace
}  // namespace Tulk
