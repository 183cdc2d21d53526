#include "core/playback/room_signal.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace Tulk {
namespace {

// Long enough that a lost signal shows as a sleep to the end.
const std::chrono::microseconds kLong = std::chrono::seconds(10);

TEST(RoomSignalTest, ASignalBetweenArmingAndSleepingIsNotLost) {
  RoomSignal signal;
  signal.arm();
  EXPECT_TRUE(signal.signal());
  auto const start = std::chrono::steady_clock::now();
  EXPECT_TRUE(signal.sleep(kLong));
  EXPECT_LT(std::chrono::steady_clock::now() - start, kLong / 2);
  // Consumed: the next wait starts unsignalled.
  signal.arm();
  EXPECT_FALSE(signal.disarm());
}

TEST(RoomSignalTest, OnlyAnArmedWaitIsSignalled) {
  RoomSignal signal;
  EXPECT_FALSE(signal.signal());  // nobody waits: no wake, nothing kept
  signal.arm();
  EXPECT_FALSE(signal.sleep(std::chrono::microseconds(1000)));  // the timeout
  EXPECT_FALSE(signal.signal());  // the wait is over
  signal.arm();
  EXPECT_FALSE(signal.disarm());
  EXPECT_FALSE(signal.signal());
}

TEST(RoomSignalTest, ASignalFromAnotherThreadEndsTheSleep) {
  for (int round = 0; round < 20; ++round) {
    RoomSignal signal;
    bool woken = false;
    std::chrono::steady_clock::duration slept{};
    signal.arm();
    std::thread sleeper([&] {
      auto const start = std::chrono::steady_clock::now();
      woken = signal.sleep(kLong);
      slept = std::chrono::steady_clock::now() - start;
    });
    // Sometimes before the sleeper is in its sleep, sometimes in it.
    if (round % 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(signal.signal());
    sleeper.join();
    ASSERT_TRUE(woken) << round;
    ASSERT_LT(slept, kLong / 2) << round;
  }
}

}  // namespace
}  // namespace Tulk
