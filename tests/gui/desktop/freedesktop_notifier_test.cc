#include "gui/desktop/freedesktop_notifier.h"

#include <algorithm>

#include <QTest>
#include <gtest/gtest.h>

#include "gui/desktop/song_notifications.h"
#include "tests/gui/controls/controls_doubles.h"
#include "tests/gui/desktop/notification_server_stub.h"

namespace Tulk {
namespace {

bool waitFor(std::function<bool()> const& condition, int ms = 5000) {
  return QTest::qWaitFor(condition, ms);
}

bool contains(std::vector<uint> const& ids, uint id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Only the latest song notification stays on screen: the notifier against
// the recording notification server on the private bus.
class FreedesktopNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Base::initGlobalLocale();
    ASSERT_TRUE(server.start());
    notifier.setClosedHandler([this](int handle) { closedHandles.push_back(handle); });
  }

  Notification note(std::string const& title, bool closesEarlier) {
    Notification n;
    n.title = title;
    n.actionKey = "skip";
    n.actionTitle = "Skip";
    n.closesEarlier = closesEarlier;
    return n;
  }

  NotificationServerStub server;
  FreedesktopNotifier notifier;
  std::vector<int> closedHandles;
};

TEST_F(FreedesktopNotifierTest, APostThatClosesEarlierOnesClosesThemByTheServersIds) {
  // The first two are posted back to back with the third: their ids may
  // not have come back yet when it is posted.
  int const first = notifier.post(note("one", false));
  int const second = notifier.post(note("two", false));
  int const third = notifier.post(note("three", true));
  ASSERT_TRUE(waitFor([&] { return server.notified().size() == 3; }));
  ASSERT_TRUE(waitFor([&] { return server.open().size() == 1; }));
  std::vector<NotificationServerStub::Notified> const shown = server.notified();
  EXPECT_EQ(QStringLiteral("three"), shown.back().summary);
  EXPECT_EQ(shown.back().id, server.open()[0]);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(contains(server.closed(), shown[i].id)) << i;
  EXPECT_EQ((std::vector<int>{first, second}), closedHandles);

  // One that leaves the others alone stays beside the latest.
  int const fourth = notifier.post(note("four", false));
  ASSERT_TRUE(waitFor([&] { return server.notified().size() == 4; }));
  ASSERT_TRUE(waitFor([&] { return server.open().size() == 2; }));
  EXPECT_NE(third, fourth);
}

// The song notifications with "PostSongsToNotificationCenterOnlyLast" on:
// twenty quick song changes, each post a second after its own song.
TEST_F(FreedesktopNotifierTest, TwentyQuickSongChangesLeaveOnlyTheLatestAndItsSkipWorks) {
  FakePreferences preferences;
  preferences.setBoolForKey("PostSongsToNotificationCenter", true);
  preferences.setBoolForKey("PostSongsToNotificationCenterOnlyLast", true);
  boost::shared_ptr<ISong> playing;
  int skips = 0;
  SongNotifications::Hooks hooks;
  hooks.currentSong = [&playing]() { return playing; };
  hooks.skip = [&skips]() { ++skips; };
  SongNotifications notifications(notifier, preferences, hooks);
  int const changes = 20;
  for (int i = 0; i < changes; ++i) {
    std::string const id = "s" + std::to_string(i);
    playing = FakeSong::create(id, {{"title", "Title " + id}, {"artist", "A"}, {"album", "B"}});
    notifications.songDisplayed(playing);
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(waitFor([&] { return server.notified().size() == std::size_t(changes); }));
  ASSERT_TRUE(waitFor([&] { return server.open().size() == 1; }));
  NotificationServerStub::Notified const latest = server.notified().back();
  EXPECT_EQ(QStringLiteral("Title s19"), latest.summary);
  EXPECT_EQ(latest.id, server.open()[0]);
  ASSERT_EQ(1u, notifications.delivered().size());

  std::size_t const closedBefore = server.closed().size();
  server.invokeAction(latest.id, "skip");
  ASSERT_TRUE(waitFor([&] { return server.closed().size() == closedBefore + 1; }));
  EXPECT_EQ(latest.id, server.closed().back());
  EXPECT_EQ(1, skips);
  EXPECT_TRUE(server.open().empty());
}

}  // namespace
}  // namespace Tulk
