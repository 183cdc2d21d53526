#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/background_executor.h"
#include "core/base/default_executor.h"
#include "core/base/executor_pool.h"
#include "core/base/main_queue.h"
#include "core/base/poolable_executor.h"
#include "core/base/rate_limited_executor.h"
#include "core/base/serial_executor.h"

namespace {

using Clock = std::chrono::steady_clock;

long long millisSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
      .count();
}

// Waits (without draining the main queue) until the condition holds.
bool eventually(std::function<bool()> const& condition, int timeoutMs = 10000) {
  auto const start = Clock::now();
  while (!condition()) {
    if (millisSince(start) > timeoutMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(SerialExecutor, TasksFromManyThreadsKeepTheirOrderAndNeverOverlap) {
  Base::SerialExecutor executor;
  int const kThreads = 8, kPerThread = 1250;  // 10,000 tasks
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> running(0), overlaps(0), done(0);

  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        executor.addTask([&, t, i] {
          if (running.fetch_add(1) != 0) overlaps++;
          seen[t].push_back(i);  // unsynchronised on purpose: TSan checks it
          running.fetch_sub(1);
          done++;
        });
      }
    });
  }
  for (auto& p : producers) p.join();
  executor.addTaskAndWait([] {});

  EXPECT_EQ(done.load(), kThreads * kPerThread);
  EXPECT_EQ(overlaps.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i);
  }
}

TEST(SerialExecutor, AddTaskFromOwnTaskRunsAfterAndWaitRunsInline) {
  Base::SerialExecutor executor;
  std::vector<std::string> order;
  executor.addTaskAndWait([&] {
    executor.addTask([&] { order.push_back("queued-inside"); });
    executor.addTaskAndWait([&] { order.push_back("inline"); });
    order.push_back("outer-end");
  });
  executor.addTaskAndWait([] {});
  EXPECT_EQ(order, (std::vector<std::string>{"inline", "outer-end", "queued-inside"}));
}

TEST(SerialExecutor, InlineWaitRunsBeforeEarlierQueuedTasks) {
  Base::SerialExecutor executor;
  std::vector<int> order;
  std::mutex gate;
  gate.lock();
  executor.addTask([&] {
    std::lock_guard<std::mutex> wait(gate);
    order.push_back(1);
    executor.addTaskAndWait([&] { order.push_back(2); });
  });
  executor.addTask([&] { order.push_back(3); });
  gate.unlock();
  executor.addTaskAndWait([] {});
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(SerialExecutor, EmptyTaskIsSkippedAndQueuedTasksOutliveTheExecutor) {
  std::atomic<int> ran(0);
  std::atomic<bool> release(false);
  {
    Base::SerialExecutor executor;
    executor.addTask([&] { eventually([&] { return release.load(); }); ran++; });
    executor.addTask(Base::Task());
    for (int i = 0; i < 10; ++i) executor.addTask([&] { ran++; });
  }
  release = true;
  EXPECT_TRUE(eventually([&] { return ran.load() == 11; }));
}

TEST(SerialExecutor, WaitFromAnotherThreadBlocksUntilRun) {
  Base::SerialExecutor executor;
  std::atomic<bool> ran(false);
  executor.addTask([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
  executor.addTaskAndWait([&] { ran = true; });
  EXPECT_TRUE(ran.load());
}

TEST(ExecutorPool, MostRecentlyIdleWorkerIsReusedFirst) {
  // A fresh pool of its own; like the process-wide one it is never
  // destroyed, since its workers may still be putting themselves back.
  static Base::ExecutorPool* const freshPool = new Base::ExecutorPool;
  Base::ExecutorPool& pool = *freshPool;
  std::mutex mutex;
  std::thread::id first, second;
  std::atomic<int> started(0);
  std::atomic<bool> releaseFirst(false), releaseSecond(false);
  std::atomic<int> finished(0);

  pool.addTask([&] {
    { std::lock_guard<std::mutex> l(mutex); first = std::this_thread::get_id(); }
    started++;
    eventually([&] { return releaseFirst.load(); });
    finished++;
  });
  pool.addTask([&] {
    { std::lock_guard<std::mutex> l(mutex); second = std::this_thread::get_id(); }
    started++;
    eventually([&] { return releaseSecond.load(); });
    finished++;
  });
  ASSERT_TRUE(eventually([&] { return started.load() == 2; }));
  EXPECT_EQ(pool.workerCount(), 2u);
  {
    std::lock_guard<std::mutex> l(mutex);
    EXPECT_NE(first, second);
  }

  // The first worker goes idle, then the second: the second is reused first.
  releaseFirst = true;
  ASSERT_TRUE(eventually([&] { return pool.idleWorkerCount() == 1; }));
  releaseSecond = true;
  ASSERT_TRUE(eventually([&] { return pool.idleWorkerCount() == 2; }));
  EXPECT_EQ(finished.load(), 2);

  std::promise<std::thread::id> reused;
  pool.addTask([&] { reused.set_value(std::this_thread::get_id()); });
  std::thread::id const got = reused.get_future().get();
  std::lock_guard<std::mutex> l(mutex);
  EXPECT_EQ(got, second);
  EXPECT_EQ(pool.workerCount(), 2u);
}

TEST(ExecutorPool, WaitRunsOnTheCallingThread) {
  std::thread::id ranOn;
  Base::ExecutorPool::instance().addTaskAndWait([&] { ranOn = std::this_thread::get_id(); });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(PoolableExecutor, ExceptionOfAWaitedTaskReachesTheCaller) {
  Base::PoolableExecutor worker;
  EXPECT_THROW(worker.addTaskAndWait([] { throw std::runtime_error("task failed"); }),
               std::runtime_error);
  // The worker survives and keeps serving.
  int value = 0;
  worker.addTaskAndWait([&] { value = 7; });
  EXPECT_EQ(value, 7);
}

TEST(PoolableExecutor, WaitFromItsOwnThreadRunsInline) {
  Base::PoolableExecutor worker;
  std::vector<int> order;
  worker.addTaskAndWait([&] {
    worker.addTask([&] { order.push_back(2); });
    worker.addTaskAndWait([&] { order.push_back(1); });
  });
  worker.addTaskAndWait([] {});
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// Records when each task starts.
struct StartLog {
  std::mutex mutex;
  std::vector<Clock::time_point> starts;
  void stamp() {
    // Read before the lock: a wait for it (the test thread polls the log)
    // is not part of the spacing.
    Clock::time_point const now = Clock::now();
    std::lock_guard<std::mutex> l(mutex);
    starts.push_back(now);
  }
  long long gapMs(size_t i) {
    std::lock_guard<std::mutex> l(mutex);
    return std::chrono::duration_cast<std::chrono::milliseconds>(starts[i + 1] - starts[i])
        .count();
  }
};

TEST(RateLimitedExecutor, IntervalIsTruncatedToWholeMilliseconds) {
  EXPECT_EQ(Tulk::RateLimitedExecutor(0.3f).intervalMillis(), 300);
  EXPECT_EQ(Tulk::RateLimitedExecutor(0.0f).intervalMillis(), 0);
  EXPECT_EQ(Tulk::RateLimitedExecutor(1.5f).intervalMillis(), 1500);
}

// The intervals below are long beside what a loaded machine adds to a
// sleep or a wake-up, so that a pause missing stands out. (A sleep is never
// shorter than asked; how much longer it is depends on the machine, so what
// pause was asked for is checked by ManualPacing below.)
TEST(RateLimitedExecutor, TaskStartsAreSpacedByTheInterval) {
  Tulk::RateLimitedExecutor executor(0.5f);
  StartLog log;
  // A short task, a task longer than the interval, then a last one.
  executor.addTask([&] { log.stamp(); std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
  executor.addTask([&] { log.stamp(); std::this_thread::sleep_for(std::chrono::milliseconds(600)); });
  executor.addTask([&] { log.stamp(); });
  executor.addTask([&] { log.stamp(); });
  ASSERT_TRUE(eventually([&] { std::lock_guard<std::mutex> l(log.mutex); return log.starts.size() == 4; }));
  EXPECT_GE(log.gapMs(0), 500);  // 20 ms of work, then 480 ms of pause
  EXPECT_GE(log.gapMs(1), 600);  // longer than the interval
  EXPECT_GE(log.gapMs(2), 500);
}

// A clock that moves only when a task spends time on it or the executor
// pauses; the tasks and the pauses are logged in order. Pauses can be held
// until the test lets them go.
class ManualPacing {
 public:
  Tulk::RateLimitedExecutor::Pacing pacing() {
    return {[this] {
              std::lock_guard<std::mutex> l(_mutex);
              return Clock::time_point() + _elapsed;
            },
            [this](std::chrono::milliseconds pause) {
              std::unique_lock<std::mutex> l(_mutex);
              _released.wait(l, [this] { return !_holding; });
              _elapsed += pause;
              _events.push_back("pause " + std::to_string(pause.count()));
            }};
  }
  // A task that takes millis on this clock.
  std::function<void()> task(std::string const& name, int millis) {
    return [this, name, millis] {
      std::lock_guard<std::mutex> l(_mutex);
      _events.push_back(name);
      _elapsed += std::chrono::milliseconds(millis);
    };
  }
  void hold(bool holding) {
    std::lock_guard<std::mutex> l(_mutex);
    _holding = holding;
    _released.notify_all();
  }
  std::vector<std::string> events() {
    std::lock_guard<std::mutex> l(_mutex);
    return _events;
  }
  // Waits until count events are logged; the events then.
  std::vector<std::string> eventsOnce(std::size_t count) {
    eventually([&] { return events().size() >= count; });
    return events();
  }

 private:
  std::mutex _mutex;
  std::condition_variable _released;
  bool _holding = false;
  std::chrono::milliseconds _elapsed{0};
  std::vector<std::string> _events;
};

TEST(RateLimitedExecutor, EachPauseIsTheIntervalLessTheTasksOwnTime) {
  ManualPacing clock;
  Tulk::RateLimitedExecutor executor(0.5f, clock.pacing());
  executor.addTask(clock.task("short", 20));
  executor.addTask(clock.task("long", 600));
  executor.addTask(clock.task("exact", 500));
  executor.addTask(clock.task("instant", 0));
  executor.addTask(clock.task("last", 499));
  // No pause after a task as long as the interval or longer, none added on
  // top of one.
  EXPECT_EQ(clock.eventsOnce(8), (std::vector<std::string>{"short", "pause 480", "long", "exact",
                                                           "instant", "pause 500", "last",
                                                           "pause 1"}));
}

TEST(RateLimitedExecutor, WaitingCallerIsReleasedBeforeBothPauses) {
  ManualPacing clock;
  Tulk::RateLimitedExecutor executor(0.5f, clock.pacing());
  // Held pauses: a caller that waited for one would never come back.
  clock.hold(true);
  std::future<void> waited = std::async(std::launch::async, [&] {
    executor.addTaskAndWait(clock.task("waited", 0));
  });
  ASSERT_EQ(waited.wait_for(std::chrono::seconds(20)), std::future_status::ready)
      << "the caller waits for the pause";
  EXPECT_EQ(clock.events(), std::vector<std::string>{"waited"});
  clock.hold(false);

  // From outside, the waited task is wrapped twice (the timed wrapper of the
  // queue and the pause task), so the next task comes after two pauses.
  executor.addTask(clock.task("next", 0));
  EXPECT_EQ(clock.eventsOnce(5), (std::vector<std::string>{"waited", "pause 500", "pause 500",
                                                           "next", "pause 500"}));
}

TEST(RateLimitedExecutor, ZeroIntervalNeverPauses) {
  ManualPacing clock;
  Tulk::RateLimitedExecutor executor(0.0f, clock.pacing());
  for (int i = 0; i < 100; ++i) executor.addTask(clock.task("task", 0));
  executor.addTaskAndWait(clock.task("waited", 0));
  executor.addTaskAndWait(clock.task("after", 0));
  std::vector<std::string> expected(100, "task");
  expected.push_back("waited");
  expected.push_back("after");
  EXPECT_EQ(clock.events(), expected);
}

TEST(BackgroundExecutor, TasksThatBlockOnEachOtherAllComplete) {
  // Each task waits until all of them have started: a fixed-size pool of
  // fewer threads would never finish.
  int const kTasks = 64;
  std::atomic<int> started(0), finished(0);
  for (int i = 0; i < kTasks; ++i) {
    Base::BackgroundExecutor::instance().addTask([&] {
      started++;
      eventually([&] { return started.load() == kTasks; });
      finished++;
    });
  }
  EXPECT_TRUE(eventually([&] { return finished.load() == kTasks; }));
}

TEST(BackgroundExecutor, WaitReturnsAfterTheTaskRan) {
  std::atomic<bool> ran(false);
  Base::BackgroundExecutor::instance().addTaskAndWait([&] { ran = true; });
  EXPECT_TRUE(ran.load());
}

TEST(MainQueue, DefaultAndMainExecutorsRunOnTheMainThreadInOrder) {
  ASSERT_TRUE(Base::MainQueue::isMainThread());
  std::vector<int> order;
  std::atomic<bool> allOnMain(true);
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) {
      auto& executor = (i % 2 == 0) ? *Base::defaultExecutor()
                                    : static_cast<Base::IExecutor&>(Base::MainExecutor::instance());
      executor.addTask([&, i] {
        if (!Base::MainQueue::isMainThread()) allOnMain = false;
        order.push_back(i);
      });
    }
  });
  poster.join();
  EXPECT_TRUE(Base::MainQueue::runUntil([&] { return order.size() == 100; },
                                        std::chrono::seconds(10)));
  EXPECT_TRUE(allOnMain.load());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST(MainQueue, WaitFromAnotherThreadCompletesWhileTheMainThreadDrains) {
  std::atomic<bool> returned(false);
  int value = 0;
  std::thread worker([&] {
    Base::defaultExecutor()->addTaskAndWait([&] { value = 42; });
    returned = true;
  });
  EXPECT_TRUE(Base::MainQueue::runUntil([&] { return returned.load(); },
                                        std::chrono::seconds(10)));
  worker.join();
  EXPECT_EQ(value, 42);
}

class RecordingDispatcher : public Base::MainQueue::Dispatcher {
 public:
  void post(Base::Task const& task) override {
    std::lock_guard<std::mutex> l(mutex);
    tasks.push_back(task);
  }
  std::mutex mutex;
  std::vector<Base::Task> tasks;
};

TEST(MainQueue, InstalledDispatcherReceivesWaitingAndNewTasksInOrder) {
  std::vector<int> order;
  Base::defaultExecutor()->addTask([&] { order.push_back(1); });
  auto dispatcher = boost::make_shared<RecordingDispatcher>();
  Base::MainQueue::setDispatcher(dispatcher);
  Base::defaultExecutor()->addTask([&] { order.push_back(2); });
  Base::MainQueue::setDispatcher(boost::shared_ptr<Base::MainQueue::Dispatcher>());

  ASSERT_EQ(dispatcher->tasks.size(), 2u);
  EXPECT_EQ(Base::MainQueue::runPending(), 0u);
  for (auto& task : dispatcher->tasks) task();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

#ifndef NDEBUG
TEST(MainQueueDeathTest, WaitOnTheMainThreadFailsLoudly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(Base::defaultExecutor()->addTaskAndWait([] {}), "main thread");
}
#endif

}  // namespace
