// End to end: a 50,000-song session joins and leaves the merged library on a
// service's thread while the main thread plays the application's part
// (merging categories on every change). The groupings are published, busy
// follows the sessions, and no task on the main queue takes long.
#include "core/model/session_manager.h"

#include <chrono>
#include <deque>
#include <thread>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "tests/support/fake_app.h"
#include "tests/support/account_library.h"

namespace Tulk {
namespace {

// The longest a main-queue task may take: 50 ms in optimised builds.
// Sanitizer and unoptimised builds run this code several times slower
// (ASan about 5x, TSan about 10x), so there the bound is 4x looser. The
// tasks measured take well under a tenth of either bound; filling the
// merged library on the main thread took 40-65 ms in Release and about
// 260 ms under ASan.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(NDEBUG)
const double kLongestTaskMs = 50.0 * 4;
#else
const double kLongestTaskMs = 50.0;
#endif

// A main-queue dispatcher that runs tasks one by one on the test's thread
// and records the longest.
class TimedMainQueue : public Base::MainQueue::Dispatcher {
 public:
  void post(Base::Task const& task) override {
    boost::lock_guard<boost::mutex> lock(_mutex);
    _tasks.push_back(task);
    _posted.notify_all();
  }

  // Runs tasks until done() or the timeout.
  bool runUntil(boost::function<bool()> const& done, std::chrono::seconds timeout) {
    auto const end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Base::Task task;
      {
        boost::unique_lock<boost::mutex> lock(_mutex);
        if (_tasks.empty()) _posted.wait_for(lock, boost::chrono::milliseconds(5));
        if (_tasks.empty()) continue;
        task = _tasks.front();
        _tasks.pop_front();
      }
      auto const start = std::chrono::steady_clock::now();
      task();
      double const ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      if (ms > _longestMs) _longestMs = ms;
    }
    return true;
  }

  double longestMs() const { return _longestMs; }

 private:
  boost::mutex _mutex;
  boost::condition_variable _posted;
  std::deque<Base::Task> _tasks;
  double _longestMs = 0;
};

class MergedLibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  void SetUp() override {
    _app = FakeApp::install();
    Base::MainQueue::setDispatcher(_queue);
  }
  void TearDown() override {
    // Let what is still queued run before the FIFO comes back.
    _queue->runUntil([] { return true; }, std::chrono::seconds(1));
    Base::MainQueue::setDispatcher(nullptr);
    Base::MainQueue::runPending();
  }

  boost::shared_ptr<FakeApp> _app;
  boost::shared_ptr<TimedMainQueue> _queue = boost::make_shared<TimedMainQueue>();
};

std::vector<std::size_t> groupingCounts(std::vector<boost::shared_ptr<IPlaylist>> const& grouped) {
  std::vector<std::size_t> counts;
  for (boost::shared_ptr<IPlaylist> const& playlist : grouped)
    counts.push_back(playlist->groupings().lastValue().size());
  return counts;
}

TEST_F(MergedLibraryTest, FiftyThousandSongsAreGroupedWithoutHoldingTheMainThread) {
  LargeLibrary const library = makeLargeLibrary(_app, 50000);
  boost::shared_ptr<SessionManager> const manager = SessionManager::create(_app);
  // The application's part: merge again on every change.
  auto const merges = boost::make_shared<int>(0);
  boost::weak_ptr<SessionManager> const weakManager = manager;
  auto const token = manager->categoriesChanged().connect(
      [weakManager, merges] {
        if (boost::shared_ptr<SessionManager> const m = weakManager.lock()) m->categories();
        ++*merges;
      },
      Base::defaultExecutor());
  std::vector<boost::shared_ptr<IPlaylist>> grouped;
  std::vector<PlaylistCategory> const start = manager->categories();
  for (boost::shared_ptr<IPlaylist> const& playlist : start[0].playlists())
    if (playlist->hasGroupings()) grouped.push_back(playlist);
  ASSERT_EQ(4u, grouped.size());  // Artists, Albums, Genres, Album Artists
  std::vector<std::size_t> const expected = {library.artists, library.albums, library.genres,
                                             library.albumArtists};
  std::vector<std::size_t> const none = {0, 0, 0, 0};

  // The session signs in while refreshing.
  library.session->setBusy(true);
  std::thread([&] { manager->addSession(library.session); }).join();
  EXPECT_TRUE(manager->busy().value());
  EXPECT_TRUE(_queue->runUntil([&] { return groupingCounts(grouped) == expected; },
                               std::chrono::seconds(120)))
      << groupingCounts(grouped)[0];
  EXPECT_EQ(50000u, manager->libraryPlaylist()->songArray()->count());
  EXPECT_GE(*merges, 1);

  library.session->setBusy(false);
  EXPECT_TRUE(_queue->runUntil([&] { return !manager->busy().value(); },
                               std::chrono::seconds(30)));

  // Signing out during a refresh leaves nothing busy and nothing grouped.
  library.session->setBusy(true);
  EXPECT_TRUE(_queue->runUntil([&] { return manager->busy().value(); },
                               std::chrono::seconds(30)));
  std::thread([&] { manager->removeSession(library.session); }).join();
  EXPECT_FALSE(manager->busy().value());
  EXPECT_TRUE(_queue->runUntil([&] { return groupingCounts(grouped) == none; },
                               std::chrono::seconds(120)));
  EXPECT_EQ(0u, manager->libraryPlaylist()->songArray()->count());

  std::cout << "longest main-queue task: " << _queue->longestMs() << " ms (bound "
            << kLongestTaskMs << " ms)" << std::endl;
  EXPECT_LT(_queue->longestMs(), kLongestTaskMs);
}

}  // namespace
}  // namespace Tulk
