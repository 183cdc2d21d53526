// Connections to core values and events deliver on the GUI thread, after
// the publishing call, only while their context lives.
#include "gui/common/gui_connection.h"

#include <memory>
#include <thread>
#include <vector>

#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include "core/base/event_signal.h"
#include "core/base/value_signal.h"
#include "tests/gui/event_loop_wait.h"

namespace Tulk {
namespace {

TEST(GuiConnectionTest, ValuesFromAnotherThreadArriveOnTheGuiThreadInOrder) {
  Base::ValueSignal<int> value(1);
  QThread* const gui = QThread::currentThread();
  std::vector<int> seen;
  std::vector<QThread*> threads;
  auto const token = connectOnGuiThread(value, nullptr, [&](int v) {
    seen.push_back(v);
    threads.push_back(QThread::currentThread());
  });
  EXPECT_EQ(seen, std::vector<int>{1}) << "the current value at once";
  std::thread publisher([&] {
    value.signal(2);
    value.signal(3);
  });
  // Both signal() calls have returned once the join is done, and this thread has not run its event
  // loop since. A count still at 1 therefore shows that 2 and 3 were queued, not delivered inside
  // the calls.
  publisher.join();
  EXPECT_EQ(seen.size(), 1u) << "never inside the publisher's call";
  // Waiting runs the event loop, which makes the queued deliveries. It ends as soon as three
  // values are in; 20000 ms is just the limit.
  ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 3; }, 20000));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  for (QThread* thread : threads) EXPECT_EQ(thread, gui);
}

TEST(GuiConnectionTest, ADeliveryQueuedForAContextThatWentIsDropped) {
  Base::EventSignal event;
  auto context = std::make_unique<QObject>();
  int calls = 0;
  auto const token = connectOnGuiThread(event, context.get(), [&] { ++calls; });
  std::thread([&] { event.signal(); }).join();
  // The join above makes sure the delivery is already queued when the context is destroyed.
  context.reset();
  // Without this turn of the queue, zero calls would prove nothing.
  ASSERT_TRUE(deliverQueued());
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace Tulk
