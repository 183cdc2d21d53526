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

}  // namespace
}  // namespace Tulk
