#include "gui/desktop/tray_controller.h"

#include <optional>
#include <thread>

#include <QCoreApplication>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>
#include <QWidget>
#include <QThread>
#include <gtest/gtest.h>

#include "gui/desktop/qt_tray_icon.h"
#include "gui/desktop/tray_click_policy.h"
#include "core/linux/settings_file_preferences.h"
#include "tests/gui/controls/controls_doubles.h"

namespace Tulk {
namespace {

// Keeps what the manager asked the tray for, and notes any call made off
// the main thread.
class RecordingTray : public ITrayIcon {
 public:
  bool isSystemTrayAvailable() const override { return true; }
  void setVisible(bool v) override {
    note();
    visible = v;
  }
  void setIconName(std::string const& name) override {
    note();
    icon = name;
  }
  void setToolTip(std::string const& text) override {
    note();
    tooltip = text;
  }
  void setMenu(TrayMenu const& m) override {
    note();
    menu = m;
    ++menusBuilt;
  }
  void setHandler(Handler const& h) override { handler = h; }
  void popUpQuitMenu() override {
    note();
    ++quitMenus;
  }

  void note() {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offMainThread;
  }

  bool visible = false;
  std::string icon;
  std::string tooltip;
  TrayMenu menu;
  int menusBuilt = 0;
  int quitMenus = 0;
  int offMainThread = 0;
  Handler handler;
};

class StatusBarManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    preferences.setBoolForKey("ShowIconsInStatusBar", true);
    TrayController::Hooks hooks;
    hooks.showMainWindow = [this]() { events.push_back("showMainWindow"); };
    hooks.showInTaskbar = [this]() { events.push_back("showInTaskbar"); };
    hooks.alert = [this](std::string const& message, std::string const& text) {
      events.push_back("alert " + message + ": " + text);
    };
    hooks.quit = [this]() { events.push_back("quit"); };
    hooks.now = [this]() { return clock; };
    manager.reset(new TrayController(tray, actions, preferences, hooks));
  }

  double clock = 1000.0;

  RecordingTray tray;
  RecordingActions actions;
  FakePreferences preferences;
  std::vector<std::string> events;
  std::unique_ptr<TrayController> manager;
};

TEST_F(StatusBarManagerTest, TheThreeSwitchesShapeTheIconAndItsMenu) {
  struct Case {
    char const* name;
    bool controls;
    bool songInfo;
    bool statusbarMode;
    bool visible;
    char const* icon;
  };
  Case const cases[] = {
      {"controls", true, false, false, true, "playmini"},
      {"song info only", false, true, false, true, "miniicon"},
      {"nothing", false, false, false, false, "miniicon"},
      {"no taskbar entry", false, false, true, true, "miniicon"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    preferences.setBoolForKey("ShowIconsInStatusBar", c.controls);
    preferences.setBoolForKey("ShowSongInfoInStatusBar", c.songInfo);
    preferences.setBoolForKey("statusbarMode", c.statusbarMode);
    manager->setupStatusBar();
    EXPECT_EQ(c.visible, tray.visible);
    EXPECT_EQ(c.icon, tray.icon);
    EXPECT_EQ(c.controls, tray.menu.controls);
    EXPECT_EQ(c.songInfo, tray.menu.songInfo);
  }
  EXPECT_TRUE(events.empty());
}

TEST_F(StatusBarManagerTest, TaskbarModeAlertsOnceWhenSwitchedOnAndShowsTheEntryWhenOff) {
  manager->setupStatusBar();
  preferences.setBoolForKey("statusbarMode", true);
  manager->preferencesChanged();
  manager->preferencesChanged();
  EXPECT_TRUE(manager->appIconNeeded());
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ("alert Dock Icon: Dock icon status change will take effect on next launch of Tulk.",
            events[0]);
  preferences.setBoolForKey("statusbarMode", false);
  manager->preferencesChanged();
  EXPECT_FALSE(manager->appIconNeeded());
  EXPECT_EQ((std::vector<std::string>{events[0], "showInTaskbar"}), events);
}

TEST_F(StatusBarManagerTest, OnlyWhatChangedIsRebuilt) {
  preferences.setBoolForKey("ShowSongInfoInStatusBar", true);
  manager->setupStatusBar();
  manager->setDisplayedAlbumArtist("Singer - Record", "Song", "Singer");
  int const built = tray.menusBuilt;
  EXPECT_EQ("Song", tray.menu.title);
  EXPECT_EQ("Singer", tray.menu.artist);

  // An unrelated setting.
  preferences.setBoolForKey("ShowVolume", false);
  manager->preferencesChanged();
  EXPECT_EQ(built, tray.menusBuilt);

  // Another entry of the same song: the tooltip only.
  manager->setDisplayedAlbumArtist("Singer - Other record", "Song", "Singer");
  EXPECT_EQ(built, tray.menusBuilt);
  EXPECT_EQ("Singer - Other record\nSong", tray.tooltip);

  manager->setDisplayedAlbumArtist("Record", "", "");
  EXPECT_EQ(built + 1, tray.menusBuilt);
  EXPECT_EQ("Record", tray.tooltip);
  EXPECT_EQ("", tray.menu.title);

  manager->setPlaying(true);
  EXPECT_EQ("pausemini", tray.icon);
  EXPECT_TRUE(tray.menu.playing);
}

TEST_F(StatusBarManagerTest, MenuItemsPressTheButtons) {
  manager->setupStatusBar();
  for (TrayAction action : {TrayAction::Previous, TrayAction::PlayPause, TrayAction::Next,
                            TrayAction::SongInfo, TrayAction::Quit}) {
    tray.handler(action);
  }
  EXPECT_EQ((std::vector<std::string>{"prev", "togglePlay", "next"}), actions.presses);
  EXPECT_EQ((std::vector<std::string>{"showMainWindow", "quit"}), events);
}

TEST(TrayClickPolicyTest, ARepeatWithinTenSecondsOffersQuit) {
  struct Case {
    std::optional<double> previous;
    double now;
    bool offersQuit;
  };
  Case const cases[] = {
      {std::nullopt, 5.0, false},  // the first click
      {100.0, 100.5, true},
      {100.0, 109.99, true},
      {100.0, 110.0, false},  // ten seconds later is no repeat
      {100.0, 250.0, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.now);
    TrayClickOutcome const outcome = trayIconClicked(c.previous, c.now);
    EXPECT_TRUE(outcome.bringWindowForward);
    EXPECT_EQ(c.offersQuit, outcome.offerQuitMenu);
  }
}

TEST_F(StatusBarManagerTest, EveryClickBringsTheWindowAndARepeatPopsUpQuit) {
  for (bool const controls : {true, false}) {
    SCOPED_TRACE(controls);
    preferences.setBoolForKey("ShowIconsInStatusBar", controls);
    manager->setupStatusBar();
    events.clear();
    tray.quitMenus = 0;
    clock += 60.0;
    tray.handler(TrayAction::Clicked);
    EXPECT_EQ(std::vector<std::string>{"showMainWindow"}, events);
    EXPECT_EQ(0, tray.quitMenus);
    clock += 3.0;
    tray.handler(TrayAction::Clicked);
    EXPECT_EQ(2u, events.size());
    EXPECT_EQ(1, tray.quitMenus) << "a repeat click within ten seconds";
    // The interval counts from the latest click.
    clock += 9.0;
    tray.handler(TrayAction::Clicked);
    EXPECT_EQ(2, tray.quitMenus);
    clock += 11.0;
    tray.handler(TrayAction::Clicked);
    EXPECT_EQ(2, tray.quitMenus);
    EXPECT_TRUE(actions.presses.empty()) << "a click never plays";
  }
}

TEST_F(StatusBarManagerTest, ChangesMadeOnAnotherThreadReachTheTrayOnTheMainThread) {
  QTemporaryDir folder;
  SettingsFilePreferences settings(folder.filePath(QStringLiteral("settings.json")).toStdString());
  TrayController::Hooks hooks;
  RecordingTray otherTray;
  TrayController follower(otherTray, actions, settings, hooks);
  follower.setupStatusBar();
  follower.followPreferences(settings.changedConnector());
  EXPECT_FALSE(otherTray.visible);
  std::thread([&settings]() { settings.setIntegerForKey("ShowIconsInStatusBar", 1); }).join();
  ASSERT_TRUE(QTest::qWaitFor([&]() { return otherTray.visible; }, 5000));
  EXPECT_TRUE(otherTray.menu.controls);
  EXPECT_EQ(0, otherTray.offMainThread);
}

// With a real tray (trayer) on the test display: the icon is embedded, a
// click brings the hidden window back, a second click pops up "Quit Tulk",
// and the icon's menu offers the controls.
TEST(QtTrayIconTest, ARealTrayBringsTheWindowBackAndOffersQuit) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display";
  QProcess trayer;
  trayer.start(QStringLiteral("timeout"),
               QStringList{"120", "trayer", "--edge", "top", "--align", "right", "--widthtype",
                           "pixel", "--width", "120", "--height", "24"});
  ASSERT_TRUE(trayer.waitForStarted(5000));
  ASSERT_TRUE(QTest::qWaitFor([]() { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));

  RecordingActions actions;
  FakePreferences preferences;
  preferences.setBoolForKey("ShowIconsInStatusBar", true);
  preferences.setBoolForKey("ShowSongInfoInStatusBar", true);
  QWidget window;
  window.resize(200, 100);
  bool quit = false;
  TrayController::Hooks hooks;
  hooks.showMainWindow = [&window]() {
    window.show();
    window.raise();
  };
  hooks.quit = [&quit]() { quit = true; };
  QtTrayIcon icon;
  TrayController manager(icon, actions, preferences, hooks);
  manager.setupStatusBar();
  manager.setDisplayedAlbumArtist("Singer - Record", "Song & Dance", "Singer");
  // Docked: trayer sits at the right end of the top edge.
  ASSERT_TRUE(QTest::qWaitFor([&]() { return icon.trayIcon()->geometry().x() > 0; }, 10000));
  EXPECT_EQ(QStringLiteral("Singer - Record\nSong & Dance"), icon.trayIcon()->toolTip());

  QPoint const centre = icon.trayIcon()->geometry().center();
  auto click = [&centre]() {
    QProcess::execute(QStringLiteral("xdotool"), QStringList{"mousemove", QString::number(centre.x()),
                                                             QString::number(centre.y())});
    QTest::qWait(200);
    QProcess::execute(QStringLiteral("xdotool"), QStringList{"click", "1"});
  };
  EXPECT_FALSE(window.isVisible());
  click();
  ASSERT_TRUE(QTest::qWaitFor([&]() { return window.isVisible(); }, 5000));
  EXPECT_FALSE(icon.quitMenu()->isVisible());
  window.hide();
  click();
  ASSERT_TRUE(QTest::qWaitFor([&]() { return icon.quitMenu()->isVisible(); }, 5000));
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(actions.presses.empty()) << "a click does not play";
  ASSERT_EQ(1, icon.quitMenu()->actions().size());
  EXPECT_EQ(QStringLiteral("Quit Tulk"), icon.quitMenu()->actions().front()->text());
  icon.quitMenu()->actions().front()->trigger();
  EXPECT_TRUE(quit);
  icon.quitMenu()->hide();

  QStringList texts;
  for (QAction* action : icon.menu()->actions()) {
    if (!action->isSeparator()) texts << action->text();
  }
  EXPECT_EQ((QStringList{"Song && Dance", "Singer", "Previous", "Play", "Next", "Quit Tulk"}), texts);
  for (QAction* action : icon.menu()->actions()) {
    if (action->text() == QStringLiteral("Previous")) action->trigger();
  }
  EXPECT_EQ("prev", actions.presses.back());

  trayer.terminate();
  trayer.waitForFinished(5000);
}

}  // namespace
}  // namespace Tulk
