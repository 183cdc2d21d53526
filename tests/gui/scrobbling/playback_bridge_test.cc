// The seconds listened arrive on the player's report thread; the Last.fm
// controller lives on the GUI thread and may go away there at any moment.
// Run under ThreadSanitizer (preset tsan) as well.
#include "gui/scrobbling/playback_bridge.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QThread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "tests/app/last_fm_test_env.h"
#include "tests/support/fake_keychain.h"
#include "tests/support/fake_song.h"
#include "tests/gui/event_loop_wait.h"

namespace Tulk {
namespace {

class PlaybackBridgeTest : public LastFmTestEnv {};

TEST_F(PlaybackBridgeTest, ReportsFromAnotherThreadReachTheControllerOnTheGuiThreadUntilItGoes) {
  auto keychain = boost::make_shared<FakeKeychain>();
  keychain->save(LastFmController::kKeychainService, "alice", std::string(32, 'a'));
  auto* controller = new LastFmController(keychain);
  ASSERT_TRUE(controller->enabled());  // the stored session, without a request
  controller->setDisplayedSong(FakeSong::create(
      "a", {{"artist", "Artist"}, {"title", "Title"}}, {{"durationMillis", 600000}}));
  std::atomic<bool> textOffGuiThread{false};
  QObject::connect(controller, &LastFmController::messageChanged, [&] {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) textOffGuiThread = true;
  });
  auto bridge = boost::make_shared<PlaybackBridge>(controller);

  std::atomic<bool> stop{false};
  std::atomic<int> reports{0};
  std::thread reporter([&] {
    while (!stop) {
      bridge->playTimePassed(0.25f);
      ++reports;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  EXPECT_TRUE(waitFor([&] { return controller->timeLeftToScrobble() <= 238; }));
  EXPECT_TRUE(controller->message().startsWith(QStringLiteral("Artist - Title\n")));
  // The controller goes while reports keep coming and others are queued:
  // the GUI thread lets some pile up, unread, before it deletes it.
  int const beforeQueued = reports;
  while (reports < beforeQueued + 20) std::this_thread::yield();
  delete controller;
  int const atDeletion = reports;
  EXPECT_TRUE(waitFor([&] { return reports > atDeletion + 50; }));
  stop = true;
  reporter.join();
  QCoreApplication::processEvents();
  EXPECT_FALSE(textOffGuiThread);
  // The announcement of the song reaches the stand-in before it goes.
  LastFmProtocol::lastFmExecutor()->addTaskAndWait([] {});
}

}  // namespace
}  // namespace Tulk
