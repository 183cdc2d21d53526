// One program per session: the first claim wins, a later one hands over
// (the first hears of it) and loses, and the place is free again once the
// first has gone; on the session bus and with the runtime folder's lock.
#include <functional>
#include <memory>
#include <string>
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
  // A claimant as a further process would make it, launched as startupId.
  std::function<std::unique_ptr<ISingleInstance>(int, std::string const&)> make;
};

TEST(SingleInstanceTest, TheFirstClaimWinsALaterOneHandsOverAndThePlaceFreesUp) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  std::vector<Variant> variants = {
      {"runtime folder lock",
       [&runtime](int, std::string const& startupId) -> std::unique_ptr<ISingleInstance> {
         return std::make_unique<LockFileSingleInstance>(runtime.path(), startupId);
       }},
  };
  if (QDBusConnection::sessionBus().isConnected()) {
    variants.push_back(
        {"session bus", [](int n, std::string const& startupId) -> std::unique_ptr<ISingleInstance> {
           // A connection of its own, as another process has.
           return std::make_unique<DBusSingleInstance>(
               QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("claimant-%1").arg(n)),
               startupId);
         }});
  }
  int n = 0;
  for (Variant const& variant : variants) {
    SCOPED_TRACE(variant.name);
    std::unique_ptr<ISingleInstance> first = variant.make(++n, "first_TIME1");
    std::vector<std::string> shown;
    first->setActivationHandler([&shown](std::string const& id) { shown.push_back(id); });
    ASSERT_TRUE(first->claim());
    std::unique_ptr<ISingleInstance> second = variant.make(++n, "second launch_TIME2");
    int secondShown = 0;
    second->setActivationHandler([&secondShown](std::string const&) { ++secondShown; });
    EXPECT_FALSE(second->claim());
    EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown.size() == 1; }, 20000))
        << "the first shows itself";
    EXPECT_EQ(std::vector<std::string>{"second launch_TIME2"}, shown)
        << "under the later launch's id";
    EXPECT_EQ(0, secondShown);
    second.reset();
    // A launch without an id.
    std::unique_ptr<ISingleInstance> plain = variant.make(++n, "");
    EXPECT_FALSE(plain->claim());
    EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown.size() == 2; }, 20000));
    if (shown.size() == 2) {
      EXPECT_EQ("", shown[1]);
    }
    plain.reset();
    first.reset();
    std::unique_ptr<ISingleInstance> third = variant.make(++n, "");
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
    std::unique_ptr<ISingleInstance> first = makeSingleInstance(c.firstBus, runtime.path(), "");
    std::vector<std::string> shown;
    first->setActivationHandler([&shown](std::string const& id) { shown.push_back(id); });
    ASSERT_TRUE(first->claim());
    std::unique_ptr<ISingleInstance> later =
        makeSingleInstance(c.laterBus, runtime.path(), "later_TIME7");
    EXPECT_FALSE(later->claim());
    EXPECT_TRUE(QTest::qWaitFor([&shown] { return !shown.empty(); }, 20000))
        << "the first shows itself";
    EXPECT_EQ(std::vector<std::string>{"later_TIME7"}, shown);
    later.reset();
    first.reset();
    std::unique_ptr<ISingleInstance> next = makeSingleInstance(c.laterBus, runtime.path(), "");
    EXPECT_TRUE(next->claim()) << "a launch with the first gone starts";
  }
}

}  // namespace
}  // namespace Tulk
