/*
 * Drives SongNotifications through a FreedesktopNotifier into a recording server and checks what
 * arrived there. A test sets the song that plays, reports it with songDisplayed, then runs the
 * event loop until the server's lists reach the expected length. The hooks read the fixture's
 * members when called, so changing playing, stash or preferences steers an announcer that already
 * exists.
 */
#include "gui/desktop/song_notifications.h"

#include <QTest>
#include <gtest/gtest.h>

#include "gui/desktop/freedesktop_notifier.h"
#include "tests/gui/controls/controls_doubles.h"
#include "tests/gui/desktop/notification_server_stub.h"

namespace Tulk {
namespace {

// Runs the Qt event loop while it waits, because timers and D-Bus traffic are delivered through
// it. False means the condition still failed after ms milliseconds, so the tests assert the result
// before they index the server's lists.
bool waitFor(std::function<bool()> const& condition, int ms = 5000) {
  return QTest::qWaitFor(condition, ms);
}

// The whole road: the song notifications over the D-Bus notifier, against
// the recording notification server on the private bus.
class SongNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Base::initGlobalLocale();
    ASSERT_TRUE(server.start());
    preferences.setBoolForKey("PostSongsToNotificationCenter", true);
    notifications.reset(new SongNotifications(notifier, preferences, hooks()));
  }

  SongNotifications::Hooks hooks() {
    SongNotifications::Hooks made;
    made.albumArtStash = [this]() -> boost::shared_ptr<AlbumArtStash> { return stash; };
    made.currentSong = [this]() { return playing; };
    made.skip = [this]() { ++skips; };
    return made;
  }

  // The angle brackets in the artist test the escaping: the body must arrive with &lt; and &gt;.
  boost::shared_ptr<FakeSong> song(std::string const& id) {
    return FakeSong::create(id, {{"title", "Title " + id}, {"artist", "Artist <" + id + ">"},
                                 {"album", "Album " + id}});
  }
  // Starts a song as the controller's display does.
  void start(boost::shared_ptr<FakeSong> const& s) {
    // Set before songDisplayed, so the currentSong hook already answers with this song. The start
    // time is also read before the call, so the measured delay cannot come out too short.
    playing = s;
    starts.push_back(server.elapsedMs());
    notifications->songDisplayed(s);
  }

  NotificationServerStub server;
  FreedesktopNotifier notifier;
  FakePreferences preferences;
  boost::shared_ptr<SettableArtStash> stash = boost::make_shared<SettableArtStash>();
  boost::shared_ptr<ISong> playing;
  int skips = 0;
  std::vector<qint64> starts;
  // Declared last and so destroyed first, while the notifier, the preferences and the members its
  // hooks read still exist.
  std::unique_ptr<SongNotifications> notifications;
};

TEST_F(SongNotificationsTest, TwoQuickSongsGiveTwoNotificationsEachOneSecondAfterItsStart) {
  start(song("a"));
  // Song b starts while a's one-second delay is still running, so a's notification must survive
  // the change of song.
  QTest::qWait(300);
  start(song("b"));
  ASSERT_TRUE(waitFor([this]() { return server.notified().size() == 2; }));
  std::vector<NotificationServerStub::Notified> const shown = server.notified();
  EXPECT_EQ(QStringLiteral("Title a"), shown[0].summary);
  EXPECT_EQ(QStringLiteral("Artist &lt;a&gt;\nAlbum a"), shown[0].body);
  EXPECT_EQ((QStringList{"skip", "Skip"}), shown[0].actions);
  EXPECT_EQ(QStringLiteral("Title b"), shown[1].summary);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(shown[i].atMs - starts[i], 950);
    EXPECT_LT(shown[i].atMs - starts[i], 3000);
  }

  // The same song again (a theme change refreshes the display) is not
  // announced twice: the next song's notification, due a second after it
  // like a repeat's would be, is the next one shown.
  notifications->songDisplayed(playing);
  // A repeated notification for b would be due before c's and would take index 2.
  start(song("c"));
  ASSERT_TRUE(waitFor([this]() { return server.notified().size() >= 3; }));
  EXPECT_EQ(QStringLiteral("Title c"), server.notified()[2].summary);
}

TEST_F(SongNotificationsTest, SkipOnThePlayingSongsNotificationGoesOnAndOnAnOlderOneOnlyCloses) {
  start(song("a"));
  ASSERT_TRUE(waitFor([this]() { return server.notified().size() == 1; }));
  start(song("b"));
  ASSERT_TRUE(waitFor([this]() { return server.notified().size() == 2; }));
  uint const older = server.notified()[0].id;
  uint const current = server.notified()[1].id;

  server.invokeAction(older, "skip");
  ASSERT_TRUE(waitFor([&]() { return server.closed().size() == 1; }));
  EXPECT_EQ(older, server.closed()[0]);
  EXPECT_EQ(0, skips);

  server.invokeAction(current, "skip");
  ASSERT_TRUE(waitFor([&]() { return server.closed().size() == 2; }));
  EXPECT_EQ(current, server.closed()[1]);
  EXPECT_EQ(1, skips);
}

TEST_F(SongNotificationsTest, OnlyLastClosesTheEarlierOnes) {
  preferences.setBoolForKey("PostSongsToNotificationCenterOnlyLast", true);
  for (char const* id : {"a", "b", "c"}) {
    // Waiting for the notification before the next start makes sure there is an earlier one to
    // close.
    std::size_t const before = server.notified().size();
    start(song(id));
    ASSERT_TRUE(waitFor([&]() { return server.notified().size() == before + 1; }));
  }
  // The close may reach the server after the new notification, so the count of open ones is waited
  // for separately.
  ASSERT_TRUE(waitFor([&]() { return server.open().size() == 1; }));
  EXPECT_EQ(server.notified().back().id, server.open()[0]);
  // A stop closes the last one too.
  notifications->songDisplayed(boost::shared_ptr<ISong>());
  ASSERT_TRUE(waitFor([&]() { return server.open().empty(); }));
}

TEST_F(SongNotificationsTest, TheArtComesAlongAlsoWhenItArrivesAfterTheNotification) {
  start(song("a"));
  ASSERT_TRUE(waitFor([this]() { return server.notified().size() == 1; }));
  EXPECT_FALSE(server.notified()[0].hasImage);
  stash->promises["a"]->deliver(pngPaintable(Qt::blue));
  ASSERT_TRUE(waitFor([this]() { return server.notified().size() == 2; }));
  EXPECT_TRUE(server.notified()[1].hasImage);
  // The art arrives as a second notification that replaces the first one's id, so the server
  // updates it in place.
  EXPECT_EQ(server.notified()[0].id, server.notified()[1].replaces);
  EXPECT_EQ(std::vector<long>{0}, stash->sizes);
}

TEST_F(SongNotificationsTest, NothingIsPostedWhenSwitchedOff) {
  preferences.setBoolForKey("PostSongsToNotificationCenter", false);
  start(song("a"));
  // A second announcer, switched on, started just after: its notification,
  // due a second after its start, comes after any of the first one's.
  FakePreferences on;
  on.setBoolForKey("PostSongsToNotificationCenter", true);
  SongNotifications witness(notifier, on, hooks());
  playing = song("b");
  witness.songDisplayed(playing);
  ASSERT_TRUE(waitFor([this]() { return !server.notified().empty(); }));
  // Had the switched-off announcer posted song a, that entry would come first.
  EXPECT_EQ(QStringLiteral("Title b"), server.notified()[0].summary);
}

}  // namespace
}  // namespace Tulk
