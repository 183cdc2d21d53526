/*
 * Checks that a ReachabilityPoller starts out as reachable and then follows its probe's answers,
 * and that probeHost and the process-wide isReachable() accept the loopback address. The probes
 * are lambdas over local variables, declared before the poller so that they outlive it.
 */
#include "core/linux/reachability.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "core/contracts/downloads.h"
#include "tests/support/download_test_util.h"

namespace Tulk {
namespace {

TEST(ReachabilityTest, CountsAsReachableUntilTheFirstProbeAnswers) {
  std::mutex gate;
  // Taken before the poller exists, so no probe can answer until the unlock and the first check
  // sees the starting value.
  std::unique_lock<std::mutex> held(gate);
  std::atomic<int> probes(0);
  ReachabilityPoller poller(
      [&] {
        std::lock_guard<std::mutex> wait(gate);
        ++probes;
        return false;
      },
      std::chrono::milliseconds(10));
  EXPECT_TRUE(poller.isReachable());
  held.unlock();
  EXPECT_TRUE(eventually([&] { return !poller.isReachable(); }));
  EXPECT_TRUE(eventually([&] { return probes >= 3; })) << "polls repeatedly";
}

TEST(ReachabilityTest, FollowsTheProbe) {
  std::atomic<bool> up(false);
  ReachabilityPoller poller([&] { return up.load(); },
                            std::chrono::milliseconds(10));
  // Waiting for false first matters: the starting value is true, so the later true has to come
  // from a probe.
  EXPECT_TRUE(eventually([&] { return !poller.isReachable(); }));
  up = true;
  EXPECT_TRUE(eventually([&] { return poller.isReachable(); }));
}

TEST(ReachabilityTest, ProbesLoopbackAndNoHost) {
  // Numeric addresses only: a fresh machine need not resolve any name, not
  // even "localhost".
  EXPECT_TRUE(probeHost(""));
  EXPECT_TRUE(probeHost("127.0.0.1"));
}

TEST(ReachabilityTest, TheProcessWidePollerReadsTheSettings) {
  DownloadSettings settings;
  settings.reachabilityHost = "127.0.0.1";
  ScopedDownloadSettings scoped(settings);
  EXPECT_TRUE(isReachable());
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_TRUE(isReachable());
}

}  // namespace
}  // namespace Tulk
