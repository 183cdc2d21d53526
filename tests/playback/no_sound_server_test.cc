// The player on the real sound output with no sound server: nothing
// pretends to play, the user is told once, and once a server comes the next
// play is heard, without a new output.
#include <algorithm>
#include <chrono>
#include <cmath>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/contracts/message_codes.h"
#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/linux/playback_worker.h"
#include "core/model/basic_playlist.h"
#include "core/playback/playback_controller.h"
#include "core/playback/player.h"
#include "tests/linux/pulse_test_support.h"
#include "tests/playback/fixed_song_array.h"
#include "tests/playback/memory_playback_data.h"
#include "tests/playback/player_test_session.h"
#include "tests/playback/test_media.h"
#include "tests/support/fake_app.h"

namespace Tulk {
namespace {

// The realtime group (run alone): it plays through a sound server.
TEST(PlaybackWorkerTest, WithoutASoundServerNothingPlaysUntilOneComes) {
  Base::initGlobalLocale();
  boost::shared_ptr<FakeApp> const app = FakeApp::install();
  std::string const sink = TulkTest::uniqueName("tulk_nosound");
  // Starting the server and stopping it at once leaves an address with nothing behind it. The
  // worker is built on that address, and the same server object is brought back later, so the
  // worker can find it without being rebuilt.
  TulkTest::PrivateServer server({sink});
  server.stop();
  boost::shared_ptr<PlaybackWorker> const worker(
      new PlaybackWorker(boost::shared_ptr<IOutputSettings>(), server.address()));
  EXPECT_FALSE(worker->isAvailable());
  boost::shared_ptr<PlaybackController> const controller = PlaybackController::create(worker);
  boost::shared_ptr<PlayerTestSession> const session = PlayerTestSession::create(app);
  TestMedia::Clip const& clip = TestMedia::longSweep();
  std::string const bytes = clip.bytes;
  // The argument is ignored, so every song gets the same clip. The closure keeps its own copy of
  // the bytes and makes a new, already complete data object for each request.
  session->setDataSource([bytes](std::string const&) -> boost::shared_ptr<IPlaybackData> {
    return MemoryPlaybackData::complete(bytes);
  });
  // Multiplying before dividing keeps the part of a second: 66150 frames give 1500 ms.
  unsigned const millis = static_cast<unsigned>(clip.sourceFrames * 1000 / 44100);
  std::vector<SongEntry> const entries = {SongEntry(session->makeSong("a", millis), "ea"),
                                          SongEntry(session->makeSong("b", millis), "eb")};
  boost::shared_ptr<IPlaylist> const playlist = boost::make_shared<BasicPlaylist>(
      boost::weak_ptr<ISession>(session), "list", "list", boost::make_shared<FixedSongArray>(entries));
  boost::shared_ptr<Player> const player = Player::create(controller);
  // Counts exact matches in the app's whole call history. The count is never reset between steps,
  // so it stays at 1 only if no later step shows the message again.
  auto const told = [&app](std::string const& call) {
    std::vector<std::string> const calls = app->calls();
    return std::count(calls.begin(), calls.end(), call);
  };
  std::string const noSound = "showMessage " + std::to_string(kNoSoundOutputMessage);

  // Two songs are tried because the second failed play must leave the count at 1, not raise it to
  // 2.
  for (SongEntry const& entry : entries) {
    SCOPED_TRACE(entry.entryId());
    player->playEntry(playlist, entry);
    // Both parts are awaited together, since the message and the playing state need not change at
    // the same moment.
    ASSERT_TRUE(Base::MainQueue::runUntil(
        [&] { return told(noSound) == 1 && !player->playing().lastValue(); },
        std::chrono::seconds(20)))
        << "not playing, and said once";
    EXPECT_FALSE(player->playedSong().lastValue().valid()) << "no song shown as playing";
  }

  server.restart({sink});
  // The next play must not start before the worker has found the server. Nothing is called on the
  // worker to make it look: it has to notice by itself while the main queue runs.
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return worker->isAvailable(); },
                                        std::chrono::seconds(20)));
  EXPECT_TRUE(Base::MainQueue::runUntil([&] { return told("showMessage " + std::to_string(kSoundOutputBackMessage)) == 1; },
                                        std::chrono::seconds(5)))
      << "the message goes once the server is back";
  // Opened before the play so that the start of the song is not missed, and only after the restart
  // because it needs a live sink to record from.
  TulkTest::MonitorRecorder recorder(server.address(), sink);
  player->playEntry(playlist, entries[0]);
  EXPECT_TRUE(player->playing().lastValue());
  // 44100 frames are one second at 44100 Hz.
  ASSERT_TRUE(recorder.waitForFrames(44100, std::chrono::seconds(20)));
  std::vector<float> const samples = recorder.samples();
  // Frames alone could be silence, so the peak decides. Samples swing both ways around zero, hence
  // the absolute value.
  float loudest = 0.0f;
  for (float sample : samples) loudest = std::max(loudest, std::fabs(sample));
  EXPECT_GT(loudest, 0.05f) << "the song is heard";
  EXPECT_EQ(1, told(noSound));

  player->playEntry(boost::shared_ptr<IPlaylist>(), SongEntry());
  // The condition is never true, so this runs the main queue for the full 200 ms; the result does
  // not matter.
  Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(200));
  controller->shutdown();
  // The delegate is removed before the last queue run, and the app instance goes only after it, so
  // work still queued at that point runs with an app installed.
  controller->setDelegate(boost::shared_ptr<PlaybackControllerDelegate>());
  Base::MainQueue::runPending();
  IApp::setInstance(boost::shared_ptr<IApp>());
}

// The server goes away while a song is heard: the player does not go on
// showing it as playing, the user is told as at a start without a server,
// and told again that sound is back once a server comes.
TEST(PlaybackWorkerTest, ASoundServerLostWhilePlayingIsToldAndClearedWhenItReturns) {
  Base::initGlobalLocale();
  boost::shared_ptr<FakeApp> const app = FakeApp::install();
  std::string const sink = TulkTest::uniqueName("tulk_lost");
  TulkTest::PrivateServer server({sink});
  boost::shared_ptr<PlaybackWorker> const worker(
      new PlaybackWorker(boost::shared_ptr<IOutputSettings>(), server.address()));
  // Unlike the test above, the server is up from the start; without it there would be no playback
  // to lose.
  ASSERT_TRUE(worker->isAvailable());
  boost::shared_ptr<PlaybackController> const controller = PlaybackController::create(worker);
  boost::shared_ptr<PlayerTestSession> const session = PlayerTestSession::create(app);
  TestMedia::Clip const& clip = TestMedia::longSweep();
  std::string const bytes = clip.bytes;
  session->setDataSource([bytes](std::string const&) -> boost::shared_ptr<IPlaybackData> {
    return MemoryPlaybackData::complete(bytes);
  });
  unsigned const millis = static_cast<unsigned>(clip.sourceFrames * 1000 / 44100);
  std::vector<SongEntry> const entries = {SongEntry(session->makeSong("a", millis), "ea")};
  boost::shared_ptr<IPlaylist> const playlist = boost::make_shared<BasicPlaylist>(
      boost::weak_ptr<ISession>(session), "list", "list", boost::make_shared<FixedSongArray>(entries));
  boost::shared_ptr<Player> const player = Player::create(controller);
  auto const told = [&app](int code) {
    std::vector<std::string> const calls = app->calls();
    return std::count(calls.begin(), calls.end(), "showMessage " + std::to_string(code));
  };

  {
    // The inner scope closes the recorder before the server is stopped. 22050 frames, half a
    // second at 44100 Hz, show that sound really reached the sink.
    TulkTest::MonitorRecorder recorder(server.address(), sink);
    player->playEntry(playlist, entries[0]);
    ASSERT_TRUE(recorder.waitForFrames(44100 / 2, std::chrono::seconds(20)));
  }
  // Frames at the sink do not prove that the player has published the song as sounding. Waiting
  // for that makes the stop below hit a song in progress, not one still starting.
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return player->soundingSong().lastValue().valid(); },
                                        std::chrono::seconds(10)));
  // A baseline of zero ties the single message counted below to the loss of the server.
  EXPECT_EQ(0, told(kNoSoundOutputMessage));

  server.stop();
  EXPECT_TRUE(Base::MainQueue::runUntil(
      [&] { return told(kNoSoundOutputMessage) == 1 && !player->playing().lastValue(); },
      std::chrono::seconds(20)))
      << "the loss is told and the song no longer shown as playing";
  EXPECT_FALSE(player->playedSong().lastValue().valid());
  EXPECT_EQ("00:00", player->elapsed().lastValue());

  server.restart({sink});
  // No song is played after the restart, so the message has to come from the server's return
  // alone.
  EXPECT_TRUE(Base::MainQueue::runUntil([&] { return told(kSoundOutputBackMessage) == 1; },
                                        std::chrono::seconds(20)))
      << "the message goes once the server is back";
  // Checked again after the return: losing the server and getting it back must add no second loss
  // message.
  EXPECT_EQ(1, told(kNoSoundOutputMessage));

  player->playEntry(boost::shared_ptr<IPlaylist>(), SongEntry());
  Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(200));
  controller->shutdown();
  controller->setDelegate(boost::shared_ptr<PlaybackControllerDelegate>());
  Base::MainQueue::runPending();
  IApp::setInstance(boost::shared_ptr<IApp>());
}

}  // namespace
}  // namespace Tulk
