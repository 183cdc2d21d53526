/*
 * Exercises value and event signals through the main queue, which the tests drain by hand to
 * control when deliveries run. Connecting to a value signal delivers the current value inside the
 * connect call; later publications are queued on the executor given and arrive when it runs them.
 * Event signals have no first delivery. A connection lasts as long as its token or its target
 * object, and the tests check what each kind of release does to deliveries already queued.
 */
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/connector.h"
#include "core/base/default_executor.h"
#include "core/base/main_queue.h"
#include "core/base/serial_executor.h"

namespace {

void drainMain() { Base::MainQueue::runPending(); }

// The time limit makes a lost delivery show up as a false result instead of a hang.
bool drainUntil(std::function<bool()> const& done) {
  return Base::MainQueue::runUntil(done, std::chrono::seconds(10));
}

// Records the thread next to each value, which lets a test tell an inline delivery from one run by
// the main queue.
struct Observer {
  std::vector<int> values;
  std::vector<std::thread::id> threads;
  int events = 0;
  void onValue(int v) {
    values.push_back(v);
    threads.push_back(std::this_thread::get_id());
  }
  void onEvent() { ++events; }
};

TEST(ValueSignal, ConnectingDeliversTheCurrentValueAtOnceOnTheConnectingThread) {
  Base::ValueSignal<int> value(5);
  auto observer = boost::make_shared<Observer>();
  std::thread connector([&] { value.connect(&Observer::onValue, observer, Base::defaultExecutor()); });
  // Read before join(), since a joined std::thread reports the id of no thread.
  std::thread::id const connectingThread = connector.get_id();
  connector.join();
  ASSERT_EQ(observer->values, (std::vector<int>{5}));
  EXPECT_EQ(observer->threads[0], connectingThread);

  // Later values come through the executor: on the main thread, not inline.
  value.signal(6);
  value.signal(6);  // an equal value notifies again
  EXPECT_EQ(observer->values.size(), 1u);
  drainMain();
  EXPECT_EQ(observer->values, (std::vector<int>{5, 6, 6}));
  EXPECT_EQ(observer->threads[1], std::this_thread::get_id());
}

TEST(ValueSignal, UnpublishedValueDeliversItsInitialValue) {
  Base::ValueSignal<std::string> text;
  std::vector<std::string> got;
  auto token = text.connect([&](std::string s) { got.push_back(s); }, Base::defaultExecutor());
  EXPECT_EQ(got, (std::vector<std::string>{""}));
  EXPECT_EQ(text.lastValue(), "");
  EXPECT_EQ(Base::connector(text).value(), "");
}

// Nothing is kept for later observers but the latest value: connecting after 3 and 4 delivers 4
// alone.
TEST(ValueSignal, PublishingWithNobodyConnectedOnlyStores) {
  Base::ManagedValue<int> value;
  value = 3;
  value = 4;
  std::vector<int> got;
  auto token = value.connect([&](int v) { got.push_back(v); }, Base::defaultExecutor());
  drainMain();
  EXPECT_EQ(got, (std::vector<int>{4}));
}

// 0 arrives while connecting, 1 and 2 are already queued when the token goes, and 3 finds no
// connection.
TEST(ValueSignal, QueuedDeliverySurvivesTheDropOfItsToken) {
  Base::ValueSignal<int> value(0);
  std::vector<int> got;
  auto token = value.connect([&](int v) { got.push_back(v); }, Base::defaultExecutor());
  value.signal(1);
  value.signal(2);
  token.reset();  // dropped with two deliveries queued
  value.signal(3);  // published after the drop: nothing is queued for it
  drainMain();
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(value.connectionCount(), 0u);
}

TEST(ValueSignal, DestroyedTargetIsNotCalledAndAQueuedDeliveryKeepsItAlive) {
  Base::ValueSignal<int> value(0);
  auto observer = boost::make_shared<Observer>();
  boost::weak_ptr<Observer> weak = observer;
  // The returned token is not kept: a connection to a member function is tied to the life of its
  // target instead.
  value.connect(&Observer::onValue, observer, Base::defaultExecutor());
  value.signal(1);
  Observer* raw = observer.get();
  observer.reset();
  EXPECT_FALSE(weak.expired());  // the queued delivery holds it
  drainMain();
  EXPECT_TRUE(weak.expired());
  (void)raw;
  value.signal(2);  // no target, nothing queued
  EXPECT_EQ(Base::MainQueue::runPending(), 0u);
}

// Reading through a connector must not register an observer, so after 100 reads the count is still
// 0 and a publication queues nothing.
TEST(ValueSignal, ValueLeavesNoConnectionBehind) {
  Base::ValueSignal<int> value(9);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Base::connector(value).value(), 9);
  EXPECT_EQ(value.connectionCount(), 0u);
  value.signal(10);
  EXPECT_EQ(Base::MainQueue::runPending(), 0u);
}

// Connections to the same target and method are not merged, so each value arrives twice.
TEST(ValueSignal, TwoConnectionsOfOneTargetAreIndependent) {
  Base::ValueSignal<int> value(1);
  auto observer = boost::make_shared<Observer>();
  Base::connector(value).connect(&Observer::onValue, observer);
  Base::connector(value).connect(&Observer::onValue, observer);
  value.signal(2);
  drainMain();
  EXPECT_EQ(observer->values, (std::vector<int>{1, 1, 2, 2}));
}

// Connecting b delivers 0, and connecting a publishes 0 to b from its first delivery. The
// publications 1 and 2 then reach b as 10 and 20, which gives 0, 0, 10, 20.
TEST(ValueSignal, SettingAValueFromInsideADeliveryDoesNotDeadlock) {
  // Observers publish, connect and drop tokens from inside deliveries, the
  // first one included; nothing is locked while they run.
  Base::ValueSignal<int> a(0), b(0);
  std::vector<int> seenB;
  boost::shared_ptr<Base::SignalConnectionTokenBase> inner;
  auto tokenB = b.connect([&](int v) { seenB.push_back(v); }, Base::defaultExecutor());
  auto tokenA = a.connect(
      [&](int v) {
        b.signal(v * 10);
        a.lastValue();
        // Connects to the very signal being delivered and drops that connection again, so the
        // connection list changes during a delivery.
        inner = a.connect([](int) {}, Base::defaultExecutor());
        inner.reset();
      },
      Base::defaultExecutor());
  a.signal(1);
  // A publication from another thread while the main thread runs deliveries.
  std::thread other([&] { a.signal(2); });
  other.join();
  // Deliveries of a queue further ones for b while the queue is running; the second drain picks up
  // any that the first left behind.
  drainMain();
  drainMain();
  EXPECT_EQ(seenB, (std::vector<int>{0, 0, 10, 20}));
}

TEST(ValueSignal, NoLockIsHeldWhileObserversRun) {
  // An observer that blocks until another thread has published and read the
  // value would deadlock if the value lock were held during delivery.
  Base::ValueSignal<int> value(0);
  std::atomic<bool> otherDone(false);
  // The first delivery runs inside connect() and joins a thread that publishes to the same signal,
  // so connect() can return only if that thread gets through.
  auto token = value.connect(
      [&](int) {
        std::thread other([&] {
          value.signal(5);
          value.lastValue();
          otherDone = true;
        });
        other.join();
      },
      boost::shared_ptr<Base::IExecutor>(new Base::SerialExecutor));
  // No drain is needed, because the first delivery has ended once connect() returns.
  EXPECT_TRUE(otherDone.load());
}

TEST(ValueSignal, QuickPublicationsArriveInOrderWithTheirOwnValues) {
  Base::ValueSignal<int> value(0);
  std::vector<int> got;
  auto token = value.connect([&](int v) { got.push_back(v); }, Base::defaultExecutor());
  std::thread publisher([&] {
    for (int i = 1; i <= 1000; ++i) value.signal(i);
  });
  publisher.join();
  // 1001 is the initial 0 plus 1000 publications, so each index must equal its value. A merged,
  // lost or reordered delivery breaks that.
  ASSERT_TRUE(drainUntil([&] { return got.size() == 1001; }));
  for (int i = 0; i <= 1000; ++i) ASSERT_EQ(got[i], i);
}

// The exception of the first delivery passes through connect(), so the caller gets no token to
// drop and the signal has to remove the connection itself.
TEST(ValueSignal, ThrowingFirstDeliveryLeavesNoConnection) {
  Base::ValueSignal<int> value(0);
  EXPECT_THROW(value.connect([](int) { throw std::runtime_error("no"); }, Base::defaultExecutor()),
               std::runtime_error);
  EXPECT_EQ(value.connectionCount(), 0u);
}

TEST(EventSignal, ConnectingCallsNothingAndEmissionsArriveThroughTheExecutor) {
  Base::EventSignal event;
  auto observer = boost::make_shared<Observer>();
  // Bound to the observer's life, whereas the lambda below is bound to its token.
  Base::connector(event).connect(&Observer::onEvent, observer);
  int functionCalls = 0;
  auto token = event.connect([&] { ++functionCalls; }, Base::defaultExecutor());
  EXPECT_EQ(observer->events, 0);
  EXPECT_EQ(functionCalls, 0);
  event.signal();
  event.signal();
  EXPECT_EQ(observer->events, 0);
  drainMain();
  EXPECT_EQ(observer->events, 2);
  EXPECT_EQ(functionCalls, 2);

  // Each connection is released in its own way, token and target, and the next emission must queue
  // nothing for either.
  token.reset();
  observer.reset();
  event.signal();
  EXPECT_EQ(Base::MainQueue::runPending(), 0u);
}

}  // namespace
