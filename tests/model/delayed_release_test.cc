/*
 * Checks that DelayedRelease keeps an object alive for the requested delay and lets it die on
 * another thread. A MortalSong writes the time and thread of its destruction into a Farewell,
 * which the test polls through waitUntilGone() while the main queue runs. The last test looks for
 * the same behaviour in the entries a SortedSongArray view gives up.
 */
#include "core/model/delayed_release.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/model/sorted_song_array.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

using Clock = std::chrono::steady_clock;

// Notes when and on which thread it was destroyed.
struct Farewell {
  // Destruction happens on another thread while the test polls. Once isGone() has returned true
  // under this lock, the test may read when and thread without it, as record() writes them in the
  // same locked section.
  std::mutex mutex;
  bool gone = false;
  Clock::time_point when;
  std::thread::id thread;

  void record() {
    std::lock_guard<std::mutex> lock(mutex);
    gone = true;
    when = Clock::now();
    thread = std::this_thread::get_id();
  }
  bool isGone() {
    std::lock_guard<std::mutex> lock(mutex);
    return gone;
  }
};

class MortalSong : public FakeSong {
 public:
  MortalSong(std::string const& id, Farewell& farewell) : FakeSong(id), _farewell(farewell) {}
  ~MortalSong() override { _farewell.record(); }

 private:
  // Held by reference, so the Farewell has to outlive the song.
  Farewell& _farewell;
};

bool waitUntilGone(Farewell& farewell) {
  return Base::MainQueue::runUntil([&] { return farewell.isGone(); }, std::chrono::seconds(20));
}

TEST(DelayedReleaseTest, HoldsForTheDelayThenReleasesOffThisThread) {
  Farewell farewell;
  Clock::time_point const start = Clock::now();
  {
    // The inner scope drops the test's own reference, leaving the release queue to decide when the
    // song dies.
    boost::shared_ptr<MortalSong> song = boost::make_shared<MortalSong>("x", farewell);
    DelayedRelease::instance().release(song, std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(waitUntilGone(farewell));
  EXPECT_GE(farewell.when - start, std::chrono::milliseconds(200));
  EXPECT_NE(std::this_thread::get_id(), farewell.thread);
}

TEST(DelayedReleaseTest, ABurstIsReleasedInDueOrder) {
  // The later one is handed over first, so passing needs ordering by due time, not by call.
  Farewell late, early;
  Clock::time_point const start = Clock::now();
  DelayedRelease::instance().release(boost::make_shared<MortalSong>("late", late),
                                     std::chrono::milliseconds(400));
  DelayedRelease::instance().release(boost::make_shared<MortalSong>("early", early),
                                     std::chrono::milliseconds(50));
  ASSERT_TRUE(waitUntilGone(late));
  ASSERT_TRUE(early.isGone());
  EXPECT_LE(early.when, late.when);
  EXPECT_GE(late.when - start, std::chrono::milliseconds(400));
}

// An unfiltered view's previous entries outlive the rebuild by 500 ms and
// go on a background thread, not on the reader's.
TEST(DelayedReleaseTest, PreviousUnfilteredViewIsReleasedLater) {
  Base::initGlobalLocale();
  Farewell farewell;
  SortedSongArray list;
  list.addEntries({SongEntry(boost::make_shared<MortalSong>("s", farewell))});
  ASSERT_EQ(1u, list.count());
  list.updateEntries(std::vector<SongEntry>(), false);  // the raw list lets go
  EXPECT_FALSE(farewell.isGone());                      // the view still holds it
  // Read before count(), so the measured wait cannot come out shorter than the real one.
  Clock::time_point const rebuilt = Clock::now();
  EXPECT_EQ(0u, list.count());
  ASSERT_TRUE(waitUntilGone(farewell));
  EXPECT_GE(farewell.when - rebuilt, std::chrono::milliseconds(500));
  EXPECT_NE(std::this_thread::get_id(), farewell.thread);
}

}  // namespace
}  // namespace Tulk
