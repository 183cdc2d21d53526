// One program per session: the first claim wins, a later one hands over
// (the first hears of it) and loses, and the place is free again once the
// first has gone; on the session bus and with the runtime folder's lock.
#include <functional>
#include <memory>
#include <vector>

#include <QDBusConnection>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/desktop/dbus_single_instance.h"
#include "gui/desktop/lock_file_single_instance.h"
#include "gui/desktop/single_instance.h"

namespace Tulk {
namespace {

struct Variant {
  char const* name;
  // A claimant as a further process would make it.
  std::function<std::unique_ptr<ISingleInstance>(int)> make;
};

TEST(SingleInstanceTest, TheFirstClaimWinsALaterOneHandsOverAndThePlaceFreesUp) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  std::vector<Variant> variants = {
      {"runtime folder lock",
       [&runtime](int) -> std::unique_ptr<ISingleInstance> {
         return std::make_unique<LockFileSingleInstance>(runtime.path());
       }},
  };
  if (QDBusConnection::sessionBus().isConnected()) {
    variants.push_back({"session bus", [](int n) -> std::unique_ptr<ISingleInstance> {
                          // A connection of its own, as another process has.
                          return std::make_unique<DBusSingleInstance>(QDBusConnection::connectToBus(
                              QDBusConnection::SessionBus, QStringLiteral("claimant-%1").arg(n)));
                        }});
  }
  int n = 0;
  for (Variant const& variant : variants) {
    SCOPED_TRACE(variant.name);
    std::unique_ptr<ISingleInstance> first = variant.make(++n);
    int shown = 0;
    first->setActivationHandler([&shown] { ++shown; });
    ASSERT_TRUE(first->claim());
    std::unique_ptr<ISingleInstance> second = variant.make(++n);
    int secondShown = 0;
    second->setActivationHandler([&secondShown] { ++secondShown; });
    EXPECT_FALSE(second->claim());
    EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown == 1; }, 2000)) << "the first shows itself";
    EXPECT_EQ(0, secondShown);
    second.reset();
    first.reset();
    std::unique_ptr<ISingleInstance> third = variant.make(++n);
    EXPECT_TRUE(third->claim()) << "a launch with the first gone starts";
  }
}

// Launches that share the runtime folder (its settings and stores) but not
// the bus, as a second `dbus-run-session` or a launch without a bus gives
// them, are still one program: the later one hands over through the
// runtime folder, and the first shows itself.
TEST(SingleInstanceTest, LaunchesOnDifferentBusesShareTheRuntimeFolder) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  QDBusConnection const session = QDBusConnection::sessionBus();
  if (!session.isConnected()) GTEST_SKIP() << "needs a session bus";
  QDBusConnection const elsewhere = QDBusConnection::connectToBus(
      QStringLiteral("unix:path=%1/no-bus").arg(runtime.path()), QStringLiteral("elsewhere"));
  ASSERT_FALSE(elsewhere.isConnected());
  struct Case {
    char const* name;
    QDBusConnection firstBus;
    QDBusConnection laterBus;
  };
  Case const cases[] = {
      {"the first on the bus, the later one on none", QDBusConnection::connectToBus(
                                                          QDBusConnection::SessionBus,
                                                          QStringLiteral("first-a")),
       elsewhere},
      {"the first on none, the later one on the bus", elsewhere,
       QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("later-b"))},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ISingleInstance> first = makeSingleInstance(c.firstBus, runtime.path());
    int shown = 0;
    first->setActivationHandler([&shown] { ++shown; });
    ASSERT_TRUE(first->claim());
    std::unique_ptr<ISingleInstance> later = makeSingleInstance(c.laterBus, runtime.path());
    EXPECT_FALSE(later->claim());
    EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown == 1; }, 2000)) << "the first shows itself";
    later.reset();
    first.reset();
    std::unique_ptr<ISingleInstance> next = makeSingleInstance(c.laterBus, runtime.path());
    EXPECT_TRUE(next->claim()) << "a launch with the first gone starts";
  }
}

}  // namespace
}  // namespace Tulk
