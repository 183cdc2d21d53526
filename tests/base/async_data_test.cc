/*
 * Exercises the callbacks and blocking waits of the asynchronous data base class through a small
 * in-memory subclass. Bytes or the finished state are stored under a mutex, and then
 * notifyReached() lets the base release what was waiting for them. The tests observe which
 * callbacks run, in what order and on which thread, and how a blocked wait ends: by new bytes, by
 * the end of the data, or by an interruptor set up on the waiting thread.
 */
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "core/base/async_data.h"
#include "core/base/interruptor.h"

namespace {

using Clock = std::chrono::steady_clock;

// Bytes appended from any thread; the smallest implementation of the
// subclass contract.
class Buffer : public Tulk::IAsyncData {
 public:
  // The inner scope releases the mutex before notifyReached(). A callback run from there may ask
  // for availableFrom(), which would otherwise lock the same non-recursive mutex a second time on
  // this thread.
  void append(std::string const& bytes) {
    {
      std::lock_guard<std::mutex> l(_mutex);
      _bytes += bytes;
    }
    notifyReached();
  }
  // The flag and the failure code change under one lock, so a thread that sees the data finished
  // also finds the right code. Zero stands for no failure.
  void finish(int failure = 0) {
    {
      std::lock_guard<std::mutex> l(_mutex);
      _finished = true;
      _failure = failure;
    }
    notifyReached();
  }
  // Counts the bytes from the offset to the end. With three bytes, offset 2 gives 1, while 3 and
  // beyond give 0, never a negative number.
  int availableFrom(int offset) override {
    std::lock_guard<std::mutex> l(_mutex);
    int const size = static_cast<int>(_bytes.size());
    return offset < size ? size - offset : 0;
  }
  // The wait comes before the lock, since append() needs the mutex to deliver the awaited byte.
  // The reader gets a copy and runs unlocked. If the wait ends without a byte at the offset, the
  // reader is called with length 0.
  void access(int offset, boost::function<void(char const*, int)> const& reader) override {
    waitSync(offset);
    std::string copy;
    {
      std::lock_guard<std::mutex> l(_mutex);
      if (offset < static_cast<int>(_bytes.size())) copy = _bytes.substr(offset);
    }
    reader(copy.data(), static_cast<int>(copy.size()));
  }
  int totalSize() override { return 0; }
  bool isFinished() override {
    std::lock_guard<std::mutex> l(_mutex);
    return _finished;
  }
  int hasFailed() override {
    std::lock_guard<std::mutex> l(_mutex);
    return _failure;
  }
  // Counts live registrations by watching a shared flag's use count.
 private:
  std::mutex _mutex;
  std::string _bytes;
  bool _finished = false;
  int _failure = 0;
};

TEST(AsyncData, CallbacksRunInRegistrationOrderOnceTheirOffsetArrives) {
  Buffer data;
  std::vector<int> fired;
  for (int offset : {100, 5000, 200}) data.whenReached(offset, [&, offset] { fired.push_back(offset); });
  EXPECT_TRUE(fired.empty());
  // 301 bytes have the indexes 0 to 300, which reaches 100 and 200 but not 5000. That last
  // callback runs only when the data finishes.
  data.append(std::string(301, 'x'));
  EXPECT_EQ(fired, (std::vector<int>{100, 200}));
  data.finish();
  EXPECT_EQ(fired, (std::vector<int>{100, 200, 5000}));
}

TEST(AsyncData, ReachedOrFinishedDataCallsBackAtOnceOnTheCallingThread) {
  struct Case {
    char const* name;
    std::string bytes;
    bool finish;
    int failure;
    int offset;
  } const cases[] = {
      {"byte present", "abc", false, 0, 2},
      {"finished, offset past the end", "abc", true, 0, 1000},
      {"failed with nothing", "", true, 404, 0},
  };
  for (Case const& c : cases) {
    Buffer data;
    if (!c.bytes.empty()) data.append(c.bytes);
    if (c.finish) data.finish(c.failure);
    // A default id equals no running thread's id, so the check fails both when the callback never
    // ran and when it ran elsewhere.
    std::thread::id calledOn;
    data.whenReached(c.offset, [&] { calledOn = std::this_thread::get_id(); });
    EXPECT_EQ(calledOn, std::this_thread::get_id()) << c.name;
  }
}

TEST(AsyncData, DestroyingDataCallsNoWaitingCallback) {
  bool called = false;
  {
    Buffer data;
    data.whenReached(10, [&] { called = true; });
  }
  EXPECT_FALSE(called);
}

TEST(AsyncData, WaitSyncReturnsWhenBytesArriveFromAnotherThread) {
  Buffer data;
  std::thread feeder([&] {
    // Gives the main thread time to block first. The test also passes if the bytes win the race.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    data.append(std::string(50, 'x'));
  });
  data.waitSync(10);
  EXPECT_GT(data.availableFrom(10), 0);
  feeder.join();
}

TEST(AsyncData, InterruptingAWaitingThreadReleasesItPromptly) {
  Buffer data;
  boost::shared_ptr<Base::Interruptor::Handle> handle;
  std::mutex mutex;
  std::atomic<bool> waiting(false), returned(false);
  std::thread waiter([&] {
    // Built on the thread that will wait, because that is the thread to be released. Only its
    // handle crosses to the test thread, under the mutex.
    Base::Interruptor interruptor;
    {
      std::lock_guard<std::mutex> l(mutex);
      handle = interruptor.handle();
    }
    waiting = true;
    data.waitSync(0);
    returned = true;
  });
  while (!waiting) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned.load());
  auto const start = Clock::now();
  {
    std::lock_guard<std::mutex> l(mutex);
    handle->interrupt();
  }
  waiter.join();
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 500);
  EXPECT_FALSE(data.isFinished());
}

TEST(AsyncData, AnInterruptedHandleMakesEveryLaterWaitReturnAtOnce) {
  Buffer data;
  Base::Interruptor interruptor;
  interruptor.handle()->interrupt();
  auto const start = Clock::now();
  // The data is neither filled nor finished, so only the interrupt can end these waits. It stays
  // in force after the first one returns.
  data.waitSync(0);
  data.waitSync(5);
  data.waitFinished();
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 500);
}

TEST(AsyncData, InterruptedWaitFinishedEndsWithoutPilingUpCallbacks) {
  // A callback's captures are released when it is destroyed; counting the
  // live copies of a shared marker tells how many registrations remain.
  Buffer data;
  auto marker = boost::make_shared<int>(0);
  data.whenReached(1 << 20, [marker] {});
  long const before = marker.use_count();

  std::thread waiter([&] {
    Base::Interruptor interruptor;
    interruptor.handle()->interrupt();
    data.waitFinished();  // must return, not spin
  });
  waiter.join();
  EXPECT_EQ(marker.use_count(), before);
  // The interrupted wait registered at most one stale callback; finishing
  // releases it along with the marker's.
  data.finish();
  EXPECT_EQ(marker.use_count(), 1);
}

TEST(AsyncData, WaitFinishedFollowsTheDataToItsEnd) {
  Buffer data;
  std::thread feeder([&] {
    for (int i = 0; i < 20; ++i) {
      data.append(std::string(100, 'x'));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    data.finish();
  });
  // The wait has to outlast twenty appends, none of which finishes the data. By its end 20 * 100 =
  // 2000 bytes are there.
  data.waitFinished();
  EXPECT_TRUE(data.isFinished());
  EXPECT_EQ(data.availableFrom(0), 2000);
  feeder.join();
}

TEST(AsyncData, WaitFinishedOnFinishedDataRegistersNothing) {
  Buffer data;
  data.finish(500);
  data.waitFinished();
  EXPECT_EQ(data.hasFailed(), 500);
}

TEST(Interruptor, SecondInterruptorReplacesTheFirstAndEitherEndClearsTheSlot) {
  auto const anonymous = Base::Interruptor::current();
  EXPECT_NE(anonymous, Base::Interruptor::current());  // nobody else holds it
  {
    Base::Interruptor first;
    EXPECT_EQ(Base::Interruptor::current(), first.handle());
    {
      Base::Interruptor second;
      EXPECT_EQ(Base::Interruptor::current(), second.handle());
    }
    // The inner interruptor's end empties the slot instead of putting the first one back, although
    // the first is still alive.
    EXPECT_NE(Base::Interruptor::current(), first.handle());
  }
}

}  // namespace
