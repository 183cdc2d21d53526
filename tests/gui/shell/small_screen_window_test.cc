// The main window on a small screen: 1680x1050 at twice the scale, 840x525
// to the program. Its first frame and a restored one stay inside the
// screen's available area, and so do the launch announcements by its
// buttons, with all their text. The window runs in a second run of this
// test program, on an X server of its own at that scale.
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/linux/linux_app.h"
#include "core/linux/settings_file_preferences.h"
#include "gui/common/settings_observer.h"
#include "gui/shell/launch_announcements.h"
#include "gui/shell/main_window.h"
#include "gui/shell/window_state_keeper.h"
#include "tests/gui/shell/gui_test_util.h"
#include "tests/gui/shell/window_start.h"
#include "tests/gui/support/private_display.h"

namespace Tulk {
namespace {

// Works in two passes, told apart by one environment variable. In the ordinary pass
// SmallScreenWindowTest starts a private display, runs the OnSmallScreen tests there with the
// variable set, and passes or fails with that run; the OnSmallScreen tests themselves skip. In the
// inner pass they open real windows and popups and compare their frames with the screen's
// available geometry.
char const kOnSmallScreen[] = "TULK_TEST_ON_SMALL_SCREEN";

TEST(SmallScreenWindowTest, FirstAndRestoredFramesStayInsideTheScreen) {
  // Keeps an inner run from starting a display and a further run of its own.
  if (qEnvironmentVariableIsSet(kOnSmallScreen)) GTEST_SKIP() << "the run on the small screen";
  PrivateDisplay display(PrivateDisplay::Options{});
  if (!display.running()) GTEST_SKIP() << "no X server: " << display.failure().toStdString();
  // The filter picks the inner tests and "2" is the scale. The inner run's output is printed on
  // failure, as its assertions are not reported here in any other way.
  PrivateDisplay::TestRun const run =
      display.runTests("OnSmallScreen.*", "OnSmallScreen", "2", kOnSmallScreen);
  EXPECT_TRUE(run.passed) << run.output.toStdString();
}

TEST(OnSmallScreen, FramesStayInsideTheAvailableArea) {
  if (!qEnvironmentVariableIsSet(kOnSmallScreen))
    GTEST_SKIP() << "runs inside SmallScreenWindowTest";
  QRect const area = QGuiApplication::primaryScreen()->availableGeometry();
  // The last case stores a frame of 1000x640, which tests shrinking only if the screen is smaller
  // both ways; 840x525 is.
  ASSERT_LT(area.width(), 1000);
  ASSERT_LT(area.height(), 640);
  struct Case {
    char const* name;
    // The stored frame; none when null.
    QRect stored;
  };
  Case const cases[] = {
      {"the first run", QRect()},
      {"stored as large as the screen", QRect(area.topLeft(), area.size())},
      {"stored larger than the screen, partly beyond it",
       QRect(area.x() + 300, area.y() + 200, 1000, 640)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    std::string const path = folder.path("settings.json");
    // A default QRect is not valid, so the first case writes no frame and the window has to choose
    // its own.
    if (c.stored.isValid()) {
      // The writer lives in this block alone, so it is gone before WindowStart opens the same
      // path.
      SettingsFilePreferences file(path);
      file.setValueForKey(kMainWindowFrameKey,
                          WindowStateKeeper::valueFromFrame(WindowStateKeeper::Frame{c.stored}));
    }
    WindowStart start(path);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(start.window.get()));
    // Polled, because the frame may still change after exposure. With the size check below it pins
    // the frame to the area: on 840x525 at 0,0, a frame stored at 300,200 with 1000x640 must come
    // back as 0,0 840x525.
    QTRY_VERIFY2(area.contains(start.window->frameGeometry()),
                 qPrintable(QString("frame %1,%2 %3x%4 on %5x%6")
                                .arg(start.window->frameGeometry().x())
                                .arg(start.window->frameGeometry().y())
                                .arg(start.window->frameGeometry().width())
                                .arg(start.window->frameGeometry().height())
                                .arg(area.width())
                                .arg(area.height())));
    // As large as the screen lets it be.
    EXPECT_EQ(start.window->frameGeometry().size(), area.size());
  }
}

TEST(OnSmallScreen, TheLaunchAnnouncementsStayInsideWithAllTheirText) {
  if (!qEnvironmentVariableIsSet(kOnSmallScreen))
    GTEST_SKIP() << "runs inside SmallScreenWindowTest";
  QRect const area = QGuiApplication::primaryScreen()->availableGeometry();
  ScratchFolder folder;
  WindowStart start(folder.path("settings.json"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(start.window.get()));
  struct Case {
    char const* name;
    std::function<void(LaunchAnnouncements&)> show;
  };
  MainWindow* const window = start.window.get();
  Case const cases[] = {
      {"the feedback request, at the feedback button in the right corner",
       [window](LaunchAnnouncements& a) { a.showFeedback(true, window->feedbackButton()); }},
      {"the announcement, at the settings button",
       [window](LaunchAnnouncements& a) { a.showAnnouncement(window->settingsButton()); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchAnnouncements announcements;
    // No delay is wanted here; the wait below still lets the event loop bring the popup up.
    announcements.setDelayMillis(0);
    c.show(announcements);
    ASSERT_TRUE(QTest::qWaitFor([&] { return announcements.popup() != nullptr; }, 20000));
    QFrame* const popup = announcements.popup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    QRect const frame = popup->frameGeometry();
    EXPECT_TRUE(area.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << " on " << area.width() << "x" << area.height();
    QLabel const* const text = popup->findChild<QLabel*>("launchPopoverText");
    ASSERT_NE(text, nullptr);
    // heightForWidth is the height the text needs when wrapped at the label's present width. A
    // label 72 high whose text needs 90 would fail, even with the popup inside the screen.
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "the text is cut";
    // Closed so that the next case starts without this popup on the screen.
    popup->close();
  }
}

}  // namespace
}  // namespace Tulk
