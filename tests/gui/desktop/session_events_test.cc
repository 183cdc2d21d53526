/*
 * Sends screen saver signals from a second bus connection and counts the handler calls they cause
 * in SessionEvents.
 */
#include "app/desktop/session_events.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>
#include <gtest/gtest.h>

namespace Tulk {
namespace {

TEST(SessionEventsTest, TheScreenSaverLockAndSleepReachTheirHandlers) {
  int locks = 0;
  int sleeps = 0;
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected());
  // Sleep notices come from logind on the system bus; here the session bus
  // stands in for it.
  SessionEvents events([&locks]() { ++locks; }, [&sleeps]() { ++sleeps; }, bus, bus);
  QDBusConnection sender =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("session-events"));
  // The inactive signal goes first: a handler that ignored the argument would count two locks
  // instead of one.
  for (bool active : {false, true}) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                     QStringLiteral("org.freedesktop.ScreenSaver"),
                                                     QStringLiteral("ActiveChanged"));
    signal << active;
    sender.send(signal);
  }
  ASSERT_TRUE(QTest::qWaitFor([&]() { return locks == 1; }, 5000));
  // The wait above can end at the first lock, so this gives a surplus call time to arrive before
  // the counts are checked.
  QTest::qWait(100);
  EXPECT_EQ(1, locks);
  EXPECT_EQ(0, sleeps);
  QDBusConnection::disconnectFromBus(QStringLiteral("session-events"));
}

}  // namespace
}  // namespace Tulk
