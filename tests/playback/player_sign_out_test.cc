// Signing an account out while the player switches between two accounts'
// songs without a gap: none of the signed-out account's songs is heard
// afterwards, and the other account's song plays on.
#include "core/playback/player.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/model/basic_playlist.h"
#include "core/playback/i_playback_worker.h"
#include "core/playback/playback_controller.h"
#include "tests/playback/fixed_song_array.h"
#include "tests/playback/memory_playback_data.h"
#include "tests/playback/player_test_session.h"
#include "tests/playback/probe_player.h"
#include "tests/playback/test_media.h"
#include "tests/support/download_test_util.h"
#include "tests/support/fake_app.h"

namespace Tulk {
namespace {

const std::chrono::seconds kEventually(60);

// An output that pulls only when the test pulls: the controller's switch to
// the prepared song happens inside a pull, while the report of the ended
// song waits on the main queue until the test runs it.
class PulledByTheTest : public IPlaybackWorker {
 public:
  void play() override { _stopped = false; }
  void stop() override { _stopped = true; }
  void setVolume(float) override {}
  bool stopped() const { return _stopped; }

  // Pulls until done() holds after a pull; false when it does not come.
  bool pullUntil(std::function<bool()> const& done) {
    char block[4096];
    return eventually([&] {
      boost::shared_ptr<PlaybackController> const pulled = controller();
      if (pulled) pulled->getUncompressedDataInto(block, sizeof block);
      return done();
    }, kEventually);
  }

 private:
  std::atomic<bool> _stopped{true};
};

class PlayerSignOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Base::initGlobalLocale();
    _app = FakeApp::install();
    _worker = boost::make_shared<PulledByTheTest>();
    _controller = PlaybackController::create(_worker);
    std::string const bytes = TestMedia::shortClip().bytes;
    auto const source = [bytes](std::string const&) -> boost::shared_ptr<IPlaybackData> {
      return MemoryPlaybackData::complete(bytes);
    };
    _first = PlayerTestSession::create(_app);
    _second = PlayerTestSession::create(_app);
    _first->setDataSource(source);
    _second->setDataSource(source);
    _player = ProbePlayer::create(_controller);
    // The first account's song, then the second account's.
    _array = boost::make_shared<FixedSongArray>(std::vector<SongEntry>{
        SongEntry(_first->makeSong("a", 200), "ea"), SongEntry(_second->makeSong("b", 200), "eb")});
    _playlist = boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(_first), "both",
                                                  "both", _array);
  }

  void TearDown() override {
    Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(200));
    _controller->shutdown();
    // The controller and its delegate hold each other.
    _controller->setDelegate(boost::shared_ptr<PlaybackControllerDelegate>());
    Base::MainQueue::runPending();
    IApp::setInstance(boost::shared_ptr<IApp>());
  }

  std::string current() {
    boost::shared_ptr<ISong> const song = _controller->currentSong();
    return song ? song->id() : std::string();
  }
  std::string played() { return _player->playedSong().lastValue().entryId(); }

  // Plays "a" and waits until "b" has been prepared for the switch.
  void playFirstWithSecondPrepared() {
    _player->playEntry(_playlist, _array->entryAt(0));
    auto prepared = [&] {
      for (auto const& call : _player->calls())
        if (call == "next b") return true;
      return false;
    };
    ASSERT_TRUE(Base::MainQueue::runUntil(prepared, kEventually));
    ASSERT_TRUE(Base::MainQueue::runUntil(
        [&] { return current() == "a" && !_worker->stopped(); }, kEventually));
  }

  boost::shared_ptr<FakeApp> _app;
  boost::shared_ptr<PulledByTheTest> _worker;
  boost::shared_ptr<PlaybackController> _controller;
  boost::shared_ptr<PlayerTestSession> _first;
  boost::shared_ptr<PlayerTestSession> _second;
  boost::shared_ptr<ProbePlayer> _player;
  boost::shared_ptr<FixedSongArray> _array;
  boost::shared_ptr<IPlaylist> _playlist;
};

// The controller has switched to the second account's song; the report
// that the first one ended has not reached the player when the second
// account signs out.
TEST_F(PlayerSignOutTest, ASongSwitchedToJustBeforeItsAccountSignsOutStops) {
  playFirstWithSecondPrepared();
  ASSERT_TRUE(_worker->pullUntil([&] { return current() == "b"; }));
  ASSERT_EQ("ea", played()) << "the end of a is not reported yet";
  ASSERT_TRUE(_player->playing().lastValue());

  _player->stopPlayingFrom(_second);
  // The report of a's end, queued at the switch, arrives.
  Base::MainQueue::runPending();
  EXPECT_EQ("", played());
  EXPECT_FALSE(_player->playing().lastValue());
  EXPECT_TRUE(eventually([&] { return current().empty() && _worker->stopped(); }, kEventually))
      << "still sounding: " << current();
}

// Signed out before the switch: the song prepared is dropped, the other
// account's song plays on to its end, and the controller does not switch.
TEST_F(PlayerSignOutTest, APreparedSongOfTheSignedOutAccountIsNotSwitchedTo) {
  playFirstWithSecondPrepared();

  _player->stopPlayingFrom(_second);
  EXPECT_EQ("ea", played());
  EXPECT_TRUE(_player->playing().lastValue());
  ASSERT_TRUE(_worker->pullUntil([&] { return _worker->stopped() || current() == "b"; }));
  EXPECT_EQ("a", current()) << "a played to its end and nothing followed it";
}

}  // namespace
}  // namespace Tulk
