/*
 * Checks how settings, playback and clicks shape the two tray pictures, mostly with recording
 * doubles in place of real trays. Settings and song texts go into a TrayController, and the tests
 * read back visibility, menus, button presses and hook calls. Clicks enter through the handler the
 * controller installs on a tray, and the fixture's clock is moved by hand, so the click rules need
 * no real waiting. setupStatusBar sets the starting state, and later changes come through
 * preferencesChanged or a followed settings signal. The last tests use QtTrayIcon itself, once
 * inside a running system tray.
 */
#include "gui/desktop/tray_controller.h"

#include <optional>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>
#include <QWidget>
#include <QThread>
#include <gtest/gtest.h>

#include "gui/common/settings_observer.h"
#include "gui/desktop/qt_tray_icon.h"
#include "gui/desktop/tray_click_policy.h"
#include "core/linux/settings_file_preferences.h"
#include "gui/prefs/preferences_window.h"
#include "gui/shell/main_window.h"
#include "tests/gui/temp_settings.h"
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
    // Counting the calls lets a test tell a menu left alone from one rebuilt with the same
    // content.
    ++menusBuilt;
  }
  // Kept so that a test can call it in the desktop's place, for a click or a menu choice.
  void setHandler(Handler const& h) override { handler = h; }
  void popUpQuitMenu() override {
    note();
    ++quitMenus;
  }

  // Compares with the thread the application object lives in, so an application must exist before
  // a tray is used. A test reads the count afterwards instead of failing inside the call.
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
    // The hooks write into one shared list, so a test can check the order of different effects as
    // well as their number.
    TrayController::Hooks hooks;
    hooks.showMainWindow = [this]() { events.push_back("showMainWindow"); };
    hooks.showInTaskbar = [this]() { events.push_back("showInTaskbar"); };
    hooks.alert = [this](std::string const& message, std::string const& text) {
      events.push_back("alert " + message + ": " + text);
    };
    hooks.quit = [this]() { events.push_back("quit"); };
    // Read at call time, so moving clock between two clicks sets the gap the controller sees.
    hooks.now = [this]() { return clock; };
    hooks.doubleClickSeconds = 0.4;
    manager.reset(new TrayController(playPause, appIcon, actions, preferences, hooks));
  }

  // Writes the three settings and applies them through setupStatusBar, not preferencesChanged.
  // Turning statusbarMode on this way raises no alert, just as a program start with the mode
  // already on does.
  void switches(bool controls, bool songInfo, bool statusbarMode) {
    preferences.setBoolForKey("ShowIconsInStatusBar", controls);
    preferences.setBoolForKey("ShowSongInfoInStatusBar", songInfo);
    preferences.setBoolForKey("statusbarMode", statusbarMode);
    manager->setupStatusBar();
  }

  // A click on a picture, after some seconds.
  void clickAfter(RecordingTray& tray, double seconds) {
    clock += seconds;
    tray.handler(TrayAction::Clicked);
  }

  double clock = 1000.0;

  RecordingTray playPause;
  RecordingTray appIcon;
  RecordingActions actions;
  FakePreferences preferences;
  std::vector<std::string> events;
  // Declared last so that it is destroyed before the trays, actions and preferences it was built
  // with.
  std::unique_ptr<TrayController> manager;
};

TEST_F(StatusBarManagerTest, TheThreeSwitchesShapeThePictures) {
  struct Case {
    char const* name;
    bool controls;
    bool songInfo;
    bool statusbarMode;
    bool playPauseShown;
    bool appIconShown;
  };
  // The play/pause picture follows controls alone. The icon shows in statusbarMode, or when the
  // song's text is wanted without controls: row three has songInfo on and controls off, so only
  // the icon is there to open the menu.
  Case const cases[] = {
      {"controls", true, false, false, true, false},
      {"controls and the song", true, true, false, true, false},
      {"the song alone: the icon opens its menu", false, true, false, false, true},
      {"nothing", false, false, false, false, false},
      {"no taskbar entry", false, false, true, false, true},
      {"controls without a taskbar entry", true, false, true, true, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    switches(c.controls, c.songInfo, c.statusbarMode);
    EXPECT_EQ(c.playPauseShown, playPause.visible);
    EXPECT_EQ(c.appIconShown, appIcon.visible);
    // Names and menus are filled in for hidden pictures too, so these checks hold in the rows
    // where a picture is not shown.
    EXPECT_EQ("playmini", playPause.icon);
    EXPECT_EQ("miniicon", appIcon.icon);
    for (RecordingTray const* tray : {&playPause, &appIcon}) {
      EXPECT_EQ(c.controls, tray->menu.controls);
      EXPECT_FALSE(tray->menu.songInfo) << "nothing plays";
    }
  }
  EXPECT_TRUE(events.empty());
  manager->setPlaying(true);
  EXPECT_EQ("pausemini", playPause.icon);
  EXPECT_TRUE(playPause.menu.playing);
}

TEST_F(StatusBarManagerTest, TaskbarModeAlertsOnceWhenSwitchedOnAndShowsTheEntryWhenOff) {
  manager->setupStatusBar();
  preferences.setBoolForKey("statusbarMode", true);
  manager->preferencesChanged();
  // The second call finds the mode unchanged, so the list must hold one alert and not two.
  manager->preferencesChanged();
  EXPECT_TRUE(manager->appIconNeeded());
  EXPECT_TRUE(appIcon.visible);
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(std::string("alert Taskbar Entry: ") + TrayController::kTaskbarAlertText, events[0]);
  EXPECT_NE(events[0].find("taskbar the next time it starts"), std::string::npos);
  preferences.setBoolForKey("statusbarMode", false);
  manager->preferencesChanged();
  EXPECT_FALSE(manager->appIconNeeded());
  EXPECT_FALSE(appIcon.visible);
  // Switching off adds the taskbar entry's return and no further alert.
  EXPECT_EQ((std::vector<std::string>{events[0], "showInTaskbar"}), events);
}

TEST_F(StatusBarManagerTest, ChangesArrivingWhileTheAlertIsOpenRaiseNoSecondAlert) {
  manager->setupStatusBar();
  // The alert is modal: its event loop delivers what is written meanwhile.
  // The icon is there while it is read.
  TrayController::Hooks hooks;
  int alerts = 0;
  bool iconWhileAlerting = false;
  hooks.alert = [&](std::string const&, std::string const&) {
    ++alerts;
    // Records the state at the moment of the alert, which proves the icon is shown before the
    // alert opens and not after it closes.
    iconWhileAlerting = appIcon.visible;
    // Ends the recursion if a nested change does raise an alert; without this limit a failing
    // controller would nest alerts without end.
    if (alerts > 2) return;
    // The first alert writes true, a real change from the unset value, so the nested
    // preferencesChanged has something to apply.
    preferences.setBoolForKey("ShowSongInfoInStatusBar", alerts == 1);
    manager->preferencesChanged();
  };
  // The old controller goes first. A single reset would build the new one while the old one still
  // held the same two trays.
  manager.reset();
  manager.reset(new TrayController(playPause, appIcon, actions, preferences, hooks));
  manager->setupStatusBar();
  preferences.setBoolForKey("statusbarMode", true);
  manager->preferencesChanged();
  EXPECT_EQ(1, alerts);
  EXPECT_TRUE(iconWhileAlerting);
  EXPECT_TRUE(appIcon.visible);
}

// The preferences window's check box, as the user switches it: the tray
// icon follows at once, the alert comes once when switched on, and off
// brings the taskbar entry back at once without one.
TEST(TrayOnlyCheckBoxTest, TheIconTheTaskbarEntryAndTheAlertFollowTheCheckBox) {
  TempSettings temp;
  SettingsObserver& settings = temp.settings();
  // A start with the mode on: the window has no taskbar entry.
  settings.setBool("statusbarMode", true);
  MainWindow window;
  // A Qt::Tool window normally gets no taskbar entry. The flag is set before show, because
  // changing window flags hides a window that is already visible.
  window.setWindowFlag(Qt::Tool, true);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  RecordingTray playPause;
  RecordingTray appIcon;
  RecordingActions actions;
  std::vector<std::string> alerts;
  TrayController::Hooks hooks;
  hooks.showInTaskbar = [&window] { window.showInTaskbar(); };
  hooks.alert = [&alerts](std::string const& message, std::string const&) {
    alerts.push_back(message);
  };
  TrayController tray(playPause, appIcon, actions, settings, hooks);
  tray.setupStatusBar();
  // From here a click on the check box reaches the controller through the settings' change signal;
  // the test never calls preferencesChanged.
  tray.followPreferences(settings.changedConnector());
  PreferencesWindow preferences(&settings);
  QCheckBox* const trayOnly = preferences.checkBoxForKey("statusbarMode");
  ASSERT_NE(trayOnly, nullptr);
  ASSERT_TRUE(trayOnly->isChecked());
  ASSERT_TRUE(appIcon.visible);

  struct Case {
    char const* name;
    bool on;
    std::size_t alerts;
    Qt::WindowType window;
  };
  // The rows depend on their order: one click toggles the box, and alerts is a running total, 0,
  // 1, 1, 2. The window type stays Qt::Window after the first row because switching the mode on
  // leaves the running window alone.
  Case const cases[] = {
      {"off: the entry comes back at once", false, 0, Qt::Window},
      {"on: the alert, the entry stays until the next start", true, 1, Qt::Window},
      {"off again: no alert", false, 1, Qt::Window},
      {"on again: the alert again", true, 2, Qt::Window},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    trayOnly->click();
    EXPECT_EQ(settings.boolForKey("statusbarMode"), c.on);
    // The change may be delivered through the event loop, so the icon is waited for, while the
    // setting itself must have changed by the time click returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return appIcon.visible == c.on; }, 20000));
    EXPECT_EQ(alerts.size(), c.alerts);
    EXPECT_EQ(window.windowType(), c.window);
    // Bringing back the taskbar entry changes the window's flags, which hides it in Qt, so it has
    // to be shown again.
    EXPECT_TRUE(window.isVisible());
  }
  EXPECT_EQ(alerts.back(), TrayController::kTaskbarAlertMessage);
}

TEST_F(StatusBarManagerTest, OnlyWhatChangedIsRebuiltAndTheSongRowsOnlyWhileOnePlays) {
  preferences.setBoolForKey("ShowSongInfoInStatusBar", true);
  manager->setupStatusBar();
  EXPECT_FALSE(playPause.menu.songInfo) << "no blank rows while nothing plays";
  manager->setDisplayedAlbumArtist("Singer - Record", "Song", "Singer");
  // The baseline once the song's rows are in; the checks below compare later counts with it.
  int const built = playPause.menusBuilt;
  EXPECT_TRUE(playPause.menu.songInfo);
  EXPECT_EQ("Song", playPause.menu.title);
  EXPECT_EQ("Singer", playPause.menu.artist);
  EXPECT_EQ("Singer - Record\nSong", appIcon.tooltip);

  // An unrelated setting.
  preferences.setBoolForKey("ShowVolume", false);
  manager->preferencesChanged();
  EXPECT_EQ(built, playPause.menusBuilt);

  // Another entry of the same song: the tooltip only.
  manager->setDisplayedAlbumArtist("Singer - Other record", "Song", "Singer");
  // The menu shows title and artist, and neither changed. Only the first argument, used in the
  // tooltip, is different.
  EXPECT_EQ(built, playPause.menusBuilt);
  EXPECT_EQ("Singer - Other record\nSong", playPause.tooltip);
  EXPECT_EQ("Singer - Other record\nSong", appIcon.tooltip);

  // Playback stopped.
  manager->setDisplayedAlbumArtist("", "", "");
  // A stop costs one rebuild, which takes the song's rows out, and the tooltip becomes empty
  // without a stray line break.
  EXPECT_EQ(built + 1, playPause.menusBuilt);
  EXPECT_FALSE(playPause.menu.songInfo);
  EXPECT_EQ("", playPause.tooltip);
}

TEST_F(StatusBarManagerTest, MenuItemsPressTheButtonsFromEitherPicture) {
  switches(true, true, true);
  for (RecordingTray* tray : {&playPause, &appIcon}) {
    for (TrayAction action : {TrayAction::Previous, TrayAction::PlayPause, TrayAction::Next,
                              TrayAction::SongInfo, TrayAction::Quit}) {
      tray->handler(action);
    }
  }
  // One round per picture: three presses and two events each, in the order of the actions, which
  // makes six presses and four events.
  EXPECT_EQ((std::vector<std::string>{"prev", "togglePlay", "next", "prev", "togglePlay", "next"}),
            actions.presses);
  EXPECT_EQ((std::vector<std::string>{"showMainWindow", "quit", "showMainWindow", "quit"}), events);
}

TEST(TrayClickPolicyTest, DoubleClicksCountOnceAndRepeatsWithinTenSeconds) {
  struct Case {
    std::optional<double> previous;
    double now;
    TrayClick kind;
  };
  // The ranges include their lower end: a gap below 0.4 s ends a double click, from 0.4 s up to
  // but not including 10 s it is a repeat, and from 10 s on the click is new. Without a previous
  // click it is new as well.
  Case const cases[] = {
      {std::nullopt, 5.0, TrayClick::New},  // the first click
      {100.0, 100.2, TrayClick::EndOfDoubleClick},
      {100.0, 100.4, TrayClick::Repeat},  // the double-click interval has passed
      {100.0, 109.99, TrayClick::Repeat},
      {100.0, 110.0, TrayClick::New},  // ten seconds later is no repeat
      {100.0, 250.0, TrayClick::New},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.now);
    EXPECT_EQ(c.kind, classifyTrayClick(c.previous, c.now, 0.4));
  }
}

TEST_F(StatusBarManagerTest, ThePlayPausePictureTogglesPlayOnceAClickOrADoubleClick) {
  switches(true, false, false);
  clickAfter(playPause, 60.0);
  EXPECT_EQ(std::vector<std::string>{"togglePlay"}, actions.presses);
  // A double click.
  clickAfter(playPause, 3.0);
  clickAfter(playPause, 0.2);
  EXPECT_EQ((std::vector<std::string>{"togglePlay", "togglePlay"}), actions.presses);
  clickAfter(playPause, 1.0);
  EXPECT_EQ(3u, actions.presses.size()) << "a second click within ten seconds plays too";
  EXPECT_TRUE(events.empty()) << "the window stays where it is";
  EXPECT_EQ(0, playPause.quitMenus);
}

TEST_F(StatusBarManagerTest, QuickClicksOnThePlayPausePictureToggleOncePerDoubleClick) {
  switches(true, false, false);
  struct Case {
    char const* name;
    int clicks;
    std::size_t toggles;
  };
  // Clicks come 0.15 s apart, and a finished double click is not the start of another. With three
  // clicks the second completes the pair and the third counts afresh, giving two toggles; six
  // clicks toggle on the first, third and fifth.
  Case const cases[] = {
      {"one click", 1, 1},
      {"a double click", 2, 1},
      {"a double click and a click", 3, 2},
      {"two double clicks", 4, 2},
      {"three double clicks", 6, 3},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    actions.presses.clear();
    // Keeps the first click of a row from pairing with the last click of the row before.
    clock += 60.0;
    for (int i = 0; i < c.clicks; ++i) clickAfter(playPause, 0.15);
    EXPECT_EQ(c.toggles, actions.presses.size());
  }
}

TEST_F(StatusBarManagerTest, TheIconBringsTheWindowAndARepeatClickOffersQuit) {
  switches(true, false, true);
  clickAfter(appIcon, 60.0);
  EXPECT_EQ(std::vector<std::string>{"showMainWindow"}, events);
  // The second click of a double click that opened the window.
  clickAfter(appIcon, 0.2);
  EXPECT_EQ(0, appIcon.quitMenus) << "a double click only brings the window";
  clickAfter(appIcon, 3.0);
  EXPECT_EQ(1, appIcon.quitMenus) << "a repeat click within ten seconds";
  // The interval counts from the latest click.
  clickAfter(appIcon, 9.0);
  EXPECT_EQ(2, appIcon.quitMenus);
  clickAfter(appIcon, 11.0);
  EXPECT_EQ(2, appIcon.quitMenus);
  EXPECT_EQ(5u, events.size()) << "every click brings the window";
  EXPECT_TRUE(actions.presses.empty()) << "the icon never plays";
  EXPECT_EQ(0, playPause.quitMenus);

  // Standing in for the song's text (with a taskbar entry), it only brings
  // the window.
  switches(false, true, false);
  clickAfter(appIcon, 60.0);
  clickAfter(appIcon, 3.0);
  EXPECT_EQ(2, appIcon.quitMenus);
  EXPECT_EQ(7u, events.size());
}

TEST_F(StatusBarManagerTest, ChangesMadeOnAnotherThreadReachTheTrayOnTheMainThread) {
  QTemporaryDir folder;
  SettingsFilePreferences settings(folder.filePath(QStringLiteral("settings.json")).toStdString());
  TrayController::Hooks hooks;
  RecordingTray otherPlayPause;
  RecordingTray otherIcon;
  // Declared after the settings and its two trays, so it is destroyed before them.
  TrayController follower(otherPlayPause, otherIcon, actions, settings, hooks);
  follower.setupStatusBar();
  follower.followPreferences(settings.changedConnector());
  EXPECT_FALSE(otherPlayPause.visible);
  // The join ends the write before the wait begins, but the tray update still has to be delivered
  // to the main thread, so the event loop must run. The switch is stored as the integer 1 and must
  // be read as on.
  std::thread([&settings]() { settings.setIntegerForKey("ShowIconsInStatusBar", 1); }).join();
  ASSERT_TRUE(QTest::qWaitFor([&]() { return otherPlayPause.visible; }, 20000));
  EXPECT_TRUE(otherPlayPause.menu.controls);
  EXPECT_EQ(0, otherPlayPause.offMainThread + otherIcon.offMainThread);
}

// The menu a picture opens: a song's rows only where they have text, cut
// with an ellipsis to a sensible width, mnemonic marks shown as written.
TEST(QtTrayIconTest, SongRowsAreLeftOutWhenEmptyAndCutWhenLong) {
  QtTrayIcon icon;
  // Reads the menu afresh at each call, because setMenu changes its rows, and leaves out
  // separators so that only the texts are compared.
  auto texts = [&icon]() {
    QStringList shown;
    for (QAction* action : icon.menu()->actions()) {
      if (!action->isSeparator()) shown << action->text();
    }
    return shown;
  };
  TrayMenu menu;
  menu.controls = true;
  menu.songInfo = true;
  menu.title = "Song & Dance";
  icon.setMenu(menu);
  // The ampersand is doubled because Qt takes a single one as a mnemonic mark. The empty artist
  // gives no row, so five texts remain.
  EXPECT_EQ((QStringList{"Song && Dance", "Previous", "Play", "Next", "Quit Tulk"}), texts());

  // A menu with just the Quit row gives the width that the style and font need anyway, so the
  // limit below does not depend on the theme.
  QMenu plain;
  plain.addAction(QStringLiteral("Quit Tulk"));
  int const plainWidth = plain.sizeHint().width();
  menu.title = std::string(400, 'W');
  menu.artist = "A singer whose name goes on and on " + std::string(300, 'n');
  icon.setMenu(menu);
  QStringList const longOnes = texts();
  ASSERT_EQ(6, longOnes.size());
  for (QString const& row : longOnes.mid(0, 2)) {
    EXPECT_TRUE(row.endsWith(QChar(0x2026))) << row.toStdString();
    // Measured in the menu's own font, since the limit is a width in pixels and not a number of
    // characters.
    EXPECT_LE(QFontMetrics(icon.menu()->font()).horizontalAdvance(row), QtTrayIcon::kMenuTextWidth);
  }
  EXPECT_LE(icon.menu()->sizeHint().width(), plainWidth + QtTrayIcon::kMenuTextWidth + 80);
}

// With a real tray (trayer) on the test display: both pictures are
// embedded; a click on the play/pause picture plays, a click on the icon
// brings the hidden window back and a second one pops up "Quit Tulk"; the
// pictures' menus offer the song and the controls.
TEST(QtTrayIconTest, ARealTrayPlaysFromOnePictureAndBringsTheWindowFromTheOther) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display";
  QProcess trayer;
  // The timeout wrapper ends trayer after 120 seconds, even when a failed assertion leaves the
  // test before the terminate call at its end.
  trayer.start(QStringLiteral("timeout"),
               QStringList{"120", "trayer", "--edge", "top", "--align", "right", "--widthtype",
                           "pixel", "--width", "120", "--height", "24"});
  ASSERT_TRUE(trayer.waitForStarted(5000));
  // A started process is not yet a tray: trayer has to register with the display before a picture
  // can dock.
  ASSERT_TRUE(QTest::qWaitFor([]() { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));

  RecordingActions actions;
  FakePreferences preferences;
  preferences.setBoolForKey("ShowIconsInStatusBar", true);
  preferences.setBoolForKey("ShowSongInfoInStatusBar", true);
  preferences.setBoolForKey("statusbarMode", true);
  QWidget window;
  window.resize(200, 100);
  bool quit = false;
  TrayController::Hooks hooks;
  hooks.showMainWindow = [&window]() {
    window.show();
    window.raise();
  };
  hooks.quit = [&quit]() { quit = true; };
  // The desktop's own interval is used here and no now hook is set, so the test spends real time
  // between its clicks.
  hooks.doubleClickSeconds = QApplication::doubleClickInterval() / 1000.0;
  QtTrayIcon playPause;
  QtTrayIcon appIcon;
  TrayController manager(playPause, appIcon, actions, preferences, hooks);
  manager.setupStatusBar();
  manager.setDisplayedAlbumArtist("Singer - Record", "Song & Dance", "Singer");
  // Docked: trayer sits at the right end of the top edge.
  for (QtTrayIcon* icon : {&playPause, &appIcon}) {
    ASSERT_TRUE(QTest::qWaitFor([&]() { return icon->trayIcon()->geometry().x() > 0; }, 10000));
    // The tooltip keeps the single ampersand; doubling it is for menu texts.
    EXPECT_EQ(QStringLiteral("Singer - Record\nSong & Dance"), icon->trayIcon()->toolTip());
  }

  // Moves the real pointer and clicks through the X server, so the event takes the same way
  // through the tray as a user's click. The picture must be docked by then, or its geometry gives
  // no usable point.
  auto click = [](QtTrayIcon& icon) {
    QPoint const centre = icon.trayIcon()->geometry().center();
    QProcess::execute(QStringLiteral("xdotool"), QStringList{"mousemove", QString::number(centre.x()),
                                                             QString::number(centre.y())});
    QTest::qWait(200);
    QProcess::execute(QStringLiteral("xdotool"), QStringList{"click", "1"});
  };
  click(playPause);
  ASSERT_TRUE(QTest::qWaitFor([&]() { return !actions.presses.empty(); }, 20000));
  EXPECT_EQ(std::vector<std::string>{"togglePlay"}, actions.presses);
  EXPECT_FALSE(window.isVisible());

  click(appIcon);
  ASSERT_TRUE(QTest::qWaitFor([&]() { return window.isVisible(); }, 20000));
  EXPECT_FALSE(appIcon.quitMenu()->isVisible());
  // Hidden again so that the visibility check after the second click proves that this click showed
  // the window too.
  window.hide();
  // Past the double-click interval: a second click, not a double click.
  QTest::qWait(QApplication::doubleClickInterval() + 200);
  click(appIcon);
  ASSERT_TRUE(QTest::qWaitFor([&]() { return appIcon.quitMenu()->isVisible(); }, 20000));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(1u, actions.presses.size()) << "the icon does not play";
  ASSERT_EQ(1, appIcon.quitMenu()->actions().size());
  EXPECT_EQ(QStringLiteral("Quit Tulk"), appIcon.quitMenu()->actions().front()->text());
  appIcon.quitMenu()->actions().front()->trigger();
  EXPECT_TRUE(quit);
  // Triggering the action from code does not close the popup, so it is hidden before the test goes
  // on.
  appIcon.quitMenu()->hide();

  for (QtTrayIcon* icon : {&playPause, &appIcon}) {
    QStringList texts;
    for (QAction* action : icon->menu()->actions()) {
      if (!action->isSeparator()) texts << action->text();
    }
    EXPECT_EQ((QStringList{"Song && Dance", "Singer", "Previous", "Play", "Next", "Quit Tulk"}),
              texts);
  }
  // Works through the menu's own action, which checks the path from a Qt menu row over the handler
  // to the button press.
  for (QAction* action : playPause.menu()->actions()) {
    if (action->text() == QStringLiteral("Previous")) action->trigger();
  }
  EXPECT_EQ("prev", actions.presses.back());

  // The signal goes to the timeout wrapper, which passes it on to trayer.
  trayer.terminate();
  trayer.waitForFinished(5000);
}

}  // namespace
}  // namespace Tulk
