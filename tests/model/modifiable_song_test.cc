// Songs of a session: bare-id songs, playback data through the session, and
// edits collected and sent in one call.
#include "core/model/modifiable_song.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/model/library_schema.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_session.h"

namespace Tulk {
namespace {

// The smallest complete playable kind, as the service client makes it.
class DirectSong : public PlayableSong {
 public:
  DirectSong(std::string const& id, boost::weak_ptr<ISession> const& owner)
      : PlayableSong(id, owner) {}
  boost::shared_ptr<ISession> session() const override { return {}; }
};

class ModifiableSongTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  ModifiableSongTest()
      : _app(FakeApp::install()),
        _session(FakeSession::create(_app)),
        _song(boost::make_shared<ModifiableSong>(record("s1"), _session)) {}

  static boost::shared_ptr<Base::ManagedObject> record(std::string const& id) {
    boost::shared_ptr<Base::ManagedObject> object =
        boost::make_shared<Base::ManagedObject>(songEntityDescription());
    object->setValueForKey("id", Base::AttributeValue(id));
    return object;
  }

  boost::shared_ptr<FakeApp> _app;
  boost::shared_ptr<FakeSession> _session;
  boost::shared_ptr<ModifiableSong> _song;
};

TEST_F(ModifiableSongTest, ABareIdSongIsAnUnstoredRecord) {
  DirectSong song(" id with spaces ", _session);
  EXPECT_EQ(" id with spaces ", song.id());
  EXPECT_EQ("", song.title());
  EXPECT_EQ(0u, song.rating());
  EXPECT_FALSE(PlayableSong::makeSongObject("x")->origin());
  EXPECT_EQ("Song", PlayableSong::makeSongObject("x")->entity().name());
  EXPECT_FALSE(song.isEditableKey("genre"));
  EXPECT_TRUE(_song->isEditableKey("genre"));
  EXPECT_FALSE(_song->isEditableKey("rating"));
}

TEST_F(ModifiableSongTest, PlaybackDataComesFromTheSessionWhileItLives) {
  boost::shared_ptr<FakeSession> owner = FakeSession::create(_app);
  DirectSong song("s9", owner);
  EXPECT_FALSE(song.playbackData());
  EXPECT_EQ((std::vector<std::string>{"playbackData s9"}), owner->log());
  boost::weak_ptr<FakeSession> weak = owner;
  owner.reset();
  ASSERT_TRUE(weak.expired());
  EXPECT_FALSE(song.playbackData());
}

TEST_F(ModifiableSongTest, SaveSendsTheCollectedEditsOnce) {
  _song->setString("title", " A ");
  _song->setUint("rating", 1);
  _song->setUint("rating", 5);
  _song->setFloat("playCount", 3.9f);
  EXPECT_EQ("A", _song->title());
  _song->save();
  _song->save();
  EXPECT_EQ((std::vector<std::string>{"modifySongs [s1] [title=' A '] [playCount=3,rating=5]",
                                      "modifySongs [s1] [] []"}),
            _session->log());
  EXPECT_EQ(_session, _song->session());
}

TEST_F(ModifiableSongTest, LoadingRecordsNoEdit) {
  _song->loadString("artist", " Band ");
  _song->loadUint("playCount", 7);
  EXPECT_EQ("Band", _song->artist());
  EXPECT_EQ("band", _song->stringForKey("artistNorm"));
  EXPECT_EQ(7u, _song->uintForKey("playCount"));
  _song->save();
  EXPECT_EQ((std::vector<std::string>{"modifySongs [s1] [] []"}), _session->log());
}

TEST_F(ModifiableSongTest, EditsWaitWhileTheSessionIsGone) {
  boost::shared_ptr<FakeSession> session = FakeSession::create(_app);
  boost::shared_ptr<ModifiableSong> song =
      boost::make_shared<ModifiableSong>(record("s2"), session);
  session->setAllAccess(true);
  song->setString("genre", "Jazz");

  // The song outlives its session and keeps the edit.
  boost::weak_ptr<SongManipulationSession> weak = session;
  boost::shared_ptr<FakeSession> kept = session;
  session.reset();
  kept.reset();
  ASSERT_TRUE(weak.expired());
  song->save();
  EXPECT_FALSE(song->session());
  EXPECT_FALSE(song->playbackData());
  EXPECT_EQ("Jazz", song->stringForKey("genre"));
}

}  // namespace
}  // namespace Tulk
