// Start-up without the service: the defaults table, the launch counter and
// its popups, the clean-up of old account files, the message in place of
// the song table.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <map>
#include <thread>

#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "gui/prefs/preferences_window.h"
#include "gui/common/settings_observer.h"
#include "gui/shell/about_panel.h"
#include "gui/shell/account_file_cleanup.h"
#include "gui/shell/app.h"
#include "gui/albums/album_split_view.h"
#include "gui/shell/app_delegate.h"
#include "gui/shell/launch_announcements.h"
#include "gui/shell/launch_counter.h"
#include "gui/shell/main_window.h"
#include "gui/shell/whats_new_window.h"
#include "gui/desktop/session_events.h"
#include "core/base/serial_executor.h"
#include "core/contracts/message_codes.h"
#include "core/contracts/settings_keys.h"
#include "core/linux/linux_app.h"
#include "core/linux/settings_file_preferences.h"
#include "tests/gui/shell/gui_test_util.h"
#include "tests/gui/temp_settings.h"
#include "tests/support/fake_keychain.h"

namespace Tulk {
namespace {

namespace fs = std::filesystem;

// Checks start-up from single decisions up to the wired program. decideLaunch is tried as a table,
// then LaunchCounter over a settings file that carries its records from call to call; the
// announcement texts, their delayed popup and the account file clean-up follow. StartUpTest builds
// an App on a scratch settings file, and its window tests put an AppDelegate on top. Tests that
// send messages from a SerialExecutor install the App as the IApp instance first, and at the end
// drain the executor before they clear the instance.
TEST(LaunchCounterTest, RunCountsDecideThePopups) {
  struct Case {
    long stored;
    bool considered;
    bool announcement;
    long count;
    LaunchDecision::Feedback feedback;
  };
  // The new count is the stored one plus one, except on the launch that shows the announcement and
  // at the top of the range, where adding one would overflow. Feedback follows the new count, not
  // the stored one: 9 stored gives 10 and the long request, 10 stored gives 11 and none. A stored
  // 0 marks a new user, who gets no announcement although none was considered before.
  Case const cases[] = {
      {0, false, false, 1, LaunchDecision::NoFeedback},     // a new user
      {5, false, true, 5, LaunchDecision::NoFeedback},      // the one announcement
      {5, true, false, 6, LaunchDecision::NoFeedback},      // and the launch after it
      {3, true, false, 4, LaunchDecision::ShortFeedback},
      {9, true, false, 10, LaunchDecision::LongFeedback},
      {10, true, false, 11, LaunchDecision::NoFeedback},
      {29, true, false, 30, LaunchDecision::LongFeedback},
      {59, true, false, 60, LaunchDecision::LongFeedback},
      {60, true, false, 61, LaunchDecision::NoFeedback},
      // The end of the range (a hand-edited file) stays there.
      {std::numeric_limits<long>::max(), true, false, std::numeric_limits<long>::max(),
       LaunchDecision::NoFeedback},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.stored);
    LaunchDecision const decision = decideLaunch(c.stored, c.considered);
    EXPECT_EQ(decision.showAnnouncement, c.announcement);
    EXPECT_EQ(decision.runCount, c.count);
    EXPECT_EQ(decision.feedback, c.feedback);
  }
}

// The counter's records across launches of one user, as the settings file
// keeps them.
TEST(LaunchCounterTest, TheRecordsCarryOverFromLaunchToLaunch) {
  // The counter writes through temp.settings() and the checks read through temp.file(), so they
  // see what was recorded and not just what was returned.
  TempSettings temp;
  SettingsFilePreferences& settings = temp.file();
  LaunchCounter counter(temp.settings());
  EXPECT_TRUE(counter.takeFirstRun());
  EXPECT_FALSE(counter.takeFirstRun()) << "only once";
  LaunchDecision first = counter.countLaunch();
  EXPECT_FALSE(first.showAnnouncement) << "a new user never sees it";
  EXPECT_EQ(settings.integerForKey("RunCount"), 1);
  // Set although nothing was shown. Left unset, a later launch with a count above zero could pass
  // for one of a user from before the announcement.
  EXPECT_TRUE(settings.boolForKey("AppleRemoteVersionRan"));

  // A user who counted launches before the announcement existed.
  settings.setIntegerForKey("RunCount", 5);
  // Count 5 with the flag off is the table's second row. The first call then shows the
  // announcement, leaves 5 and sets the flag; the second finds the flag and counts on to 6.
  settings.setValueForKey("AppleRemoteVersionRan", Json::Value(false));
  EXPECT_TRUE(counter.countLaunch().showAnnouncement);
  EXPECT_EQ(settings.integerForKey("RunCount"), 5) << "that launch is not counted";
  EXPECT_FALSE(counter.countLaunch().showAnnouncement);
  EXPECT_EQ(settings.integerForKey("RunCount"), 6);
}

TEST(LaunchAnnouncementsTest, EachWordIsLinkedOnceAndOnlyWhereItIsThere) {
  QString const shortText = LaunchAnnouncements::feedbackText(false);
  QString const longText = LaunchAnnouncements::feedbackText(true);
  // The two texts differ by one link, the word "review", which the long text alone has.
  EXPECT_EQ(shortText.count("<a href="), 4) << "no review in the short text";
  EXPECT_EQ(longText.count("<a href="), 5);
  EXPECT_TRUE(longText.contains(">review</a>"));
  EXPECT_TRUE(longText.contains("mailto:"));
  // The subject travels inside a mailto address, so its space has to be written as %20.
  EXPECT_TRUE(longText.contains("subject=Tulk%20Feedback"));
  EXPECT_EQ(LaunchAnnouncements::announcementText().count("<a href="), 1);
  // The first "a" becomes the link to "x", the second stays plain, and "<b>" is escaped. Without
  // the escaping, the label's rich text would take it for a bold tag.
  EXPECT_EQ(LaunchAnnouncements::withLinks("a <b> a", {"a"}, {"x"}),
            "<a href=\"x\" style=\"color: blue; text-decoration: underline\">a</a> &lt;b&gt; a");
}

TEST(LaunchAnnouncementsTest, ThePopupComesLaterAboveItsAnchorWithLinks) {
  QWidget window;
  window.resize(300, 200);
  QWidget* anchor = new QWidget(&window);
  anchor->setGeometry(20, 150, 40, 20);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  LaunchAnnouncements announcements;
  // Long enough to tell a delayed popup from an immediate one: no events are processed between the
  // request and the null check, so a popup found there could come only from the call itself.
  announcements.setDelayMillis(100);
  announcements.showAnnouncement(anchor);
  EXPECT_EQ(announcements.popup(), nullptr) << "not at once";
  ASSERT_TRUE(QTest::qWaitFor([&] { return announcements.popup() != nullptr; }, 20000));
  QFrame* popup = announcements.popup();
  // A tool window: the keyboard and the mouse stay where they were.
  EXPECT_EQ(popup->windowType(), Qt::Tool);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
  EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
  QLabel* text = popup->findChild<QLabel*>("launchPopoverText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->textFormat(), Qt::RichText);
  EXPECT_TRUE(text->text().contains(">Sorvik</a>"));
  // Both sides are global coordinates. If the anchor's top is at 250 on the screen, the popup's
  // last row may be at 250 at the most, so it does not cover the anchor.
  EXPECT_LE(popup->geometry().bottom(), anchor->mapToGlobal(QPoint(0, 0)).y());
  // A click in the window it belongs to puts it away.
  QPointer<QFrame> const shown(popup);
  QTest::mouseClick(anchor, Qt::LeftButton);
  // The QPointer turns null when the frame is destroyed, so a popup that was merely hidden would
  // run into the timeout.
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, 20000));
}

TEST(AccountFileCleanupTest, OnlyFilesInsideTheOwnFolderGo) {
  ScratchFolder scratch;
  fs::path const data = scratch.path("data");
  // A sibling of the data folder, reachable from it only through the links made below.
  fs::path const outside = scratch.path("outside");
  fs::create_directories(data / "deep" / "er");
  // A folder whose name matches like an account file's. It has to stay, with the file in it.
  fs::create_directories(data / "googlemusic-account-folder");
  fs::create_directories(outside);
  for (fs::path const& file :
       {data / "googlemusic-account-1", data / "deep" / "er" / "googlemusic-account-2",
        data / "googlemusic-other", data / "googlemusic-account-folder" / "kept",
        outside / "googlemusic-account-3", outside / "target"}) {
    std::ofstream(file) << "x";
  }
  // A link to a folder outside is not followed; a link named like an
  // account file goes as a link, its target stays.
  fs::create_directory_symlink(outside, data / "linked");
  fs::create_symlink(outside / "target", data / "googlemusic-account-link");

  // The three are googlemusic-account-1, googlemusic-account-2 two folders down, and the link
  // googlemusic-account-link. A count of 4 or more would mean a folder, an unrelated file or
  // something outside was taken.
  EXPECT_EQ(removeOldAccountFiles(data.string()), 3);
  EXPECT_FALSE(fs::exists(data / "googlemusic-account-1"));
  EXPECT_FALSE(fs::exists(data / "deep" / "er" / "googlemusic-account-2"));
  // is_symlink looks at the link itself, where exists would follow it to the target.
  EXPECT_FALSE(fs::is_symlink(data / "googlemusic-account-link"));
  EXPECT_TRUE(fs::exists(outside / "target"));
  EXPECT_TRUE(fs::exists(outside / "googlemusic-account-3"));
  EXPECT_TRUE(fs::is_directory(data / "googlemusic-account-folder"));
  EXPECT_TRUE(fs::exists(data / "googlemusic-other"));
  // A folder that does not exist counts as nothing to remove, not as an error.
  EXPECT_EQ(removeOldAccountFiles(scratch.path("missing")), 0);
}

// The common ground of the window tests: an App with a fake keychain and a settings file of its
// own for each test, so no test sees another's stored values.
class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settingsFile = boost::make_shared<SettingsFilePreferences>(folder.path("settings.json"));
    app.reset(new App(settingsFile, boost::make_shared<FakeKeychain>()));
    // A later test reads the core's defaults as well as the interface's through this object, so
    // registering these must leave the core's in place.
    settingsFile->registerDefaults(AppDelegate::interfaceDefaults());
  }

  // Declared first and so destroyed last: the app and the settings file are released before their
  // folder goes.
  ScratchFolder folder;
  boost::shared_ptr<SettingsFilePreferences> settingsFile;
  boost::shared_ptr<App> app;
};

TEST_F(StartUpTest, DefaultsTableWithTheShortcutsAndWithoutTheTwoUnregisteredKeys) {
  struct Case {
    char const* key;
    Json::Value value;
  };
  // toCombined puts the modifier bits and the key code into one integer: Super 0x10000000, Shift
  // 0x02000000 and T 0x54 make 0x12000054. A null value is what a key without a stored value or a
  // default reads as, and the last four rows expect it.
  Case const cases[] = {
      // Shortcuts are stored as key and modifiers in one number (Super+Shift).
      {"ShortcutThumbsUp", (Qt::META | Qt::SHIFT | Qt::Key_T).toCombined()},
      {"ShortcutThumbsDown", (Qt::META | Qt::SHIFT | Qt::Key_G).toCombined()},
      {"ShortcutPlayPause", (Qt::META | Qt::SHIFT | Qt::Key_P).toCombined()},
      {"ShortcutNext", (Qt::META | Qt::SHIFT | Qt::Key_N).toCombined()},
      {"ShortcutPrevious", (Qt::META | Qt::SHIFT | Qt::Key_B).toCombined()},
      {"ShortcutJumpToCurrent", (Qt::META | Qt::SHIFT | Qt::Key_C).toCombined()},
      {"ShowShareButton", true},              {"VisualTheme", "ThemeCocoa"},
      {"volume", 100},                        {"AlbumCellSize", 100},
      {"SingleSongLoopPossible", Json::Value()},
      {"EverUsedVersionWithPositionBasedOrder", Json::Value()},
      {"NotFirstRun", Json::Value()},         {"RunCount", Json::Value()},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(settingsFile->valueForKey(c.key), c.value);
  }
  settingsFile->setValueForKey("ShortcutNext", Json::Value(42));
  EXPECT_EQ(settingsFile->valueForKey("ShortcutNext"), Json::Value(42)) << "a stored value wins";
  // One of another kind than the default's reads as unset.
  settingsFile->setValueForKey("ShortcutNext", Json::Value("Ctrl+Alt+N"));
  // The text has replaced the 42 in the file, so what comes back is the default and not the last
  // good number.
  EXPECT_EQ(settingsFile->valueForKey("ShortcutNext"),
            Json::Value((Qt::META | Qt::SHIFT | Qt::Key_N).toCombined()));
}

// The keys list names each key once, and every registered default (the
// core's and the interface's) is of its key's listed kind: a default of
// another kind would itself read as unset.
TEST_F(StartUpTest, EveryRegisteredDefaultIsAListedKeyOfItsKind) {
  std::map<std::string, SettingKind> kinds;
  // emplace reports false for a name already in the map, which is how a duplicate shows; the kind
  // listed first is kept.
  for (SettingsKey const& key : allSettingsKeys())
    EXPECT_TRUE(kinds.emplace(key.name, key.kind).second) << key.name << " is listed twice";
  Json::Value registered = LinuxApp::registeredDefaults();
  Json::Value const interface = AppDelegate::interfaceDefaults();
  // The interface's table is laid over the core's, so for a name in both the interface's value is
  // the one checked.
  for (std::string const& name : interface.getMemberNames()) registered[name] = interface[name];
  for (std::string const& name : registered.getMemberNames()) {
    SCOPED_TRACE(name);
    auto const found = kinds.find(name);
    // Has to stop the test here, because the iterator is dereferenced right below.
    ASSERT_NE(found, kinds.end()) << "not in the keys list";
    Json::Value const& value = registered[name];
    switch (found->second) {
      case SettingKind::kBoolean:
        EXPECT_TRUE(value.isBool());
        EXPECT_EQ(settingsFile->boolForKey(name), value.asBool());
        break;
      case SettingKind::kInteger:
        EXPECT_TRUE(value.isInt64());
        EXPECT_EQ(settingsFile->integerForKey(name), value.asInt64());
        break;
      case SettingKind::kText:
        EXPECT_TRUE(value.isString());
        // A text setting may read as nothing; that is taken as equal to an empty default.
        EXPECT_EQ(settingsFile->stringForKey(name).value_or(""), value.asString());
        break;
      case SettingKind::kList:
        EXPECT_TRUE(value.isArray());
        EXPECT_EQ(settingsFile->listForKey(name), value);
        break;
      default:
        // A default of a further kind fails here until it gets a case that checks both its type
        // and its reading.
        ADD_FAILURE() << "no default of this kind is expected";
    }
  }
}

TEST_F(StartUpTest, AMessageFromASessionExecutorReplacesTheSongTable) {
  IApp::setInstance(app);
  AppDelegate delegate(app, new SessionEvents());
  MainWindow* window = delegate.mainWindow();
  QLabel* table = new QLabel("songs");
  window->setSongTableWidget(table);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // Plays the part of a session: messages come from its tasks, not from the test's own code. The
  // waits below keep the event loop turning until the window has taken them in.
  Base::SerialExecutor session;
  session.addTask([this] { app->showMessage(1); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->isShowingErrorMessage(); }, 20000));
  EXPECT_EQ(window->errorMessage(),
            "There was an error while receiving song data. If you are persistently unable to "
            "login, please send feedback");
  EXPECT_FALSE(table->isVisible());
  session.addTask([this] { app->showMessage(kNoMessage); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isShowingErrorMessage(); }, 20000));
  // isVisibleTo asks whether the table would show if the pane did, so the check covers the table's
  // own hidden state and its place under that pane.
  EXPECT_TRUE(table->isVisibleTo(window->albumSplitView()->rightPane()));
  // Tasks run in order, so once this empty one is done, the earlier ones, which use the fixture's
  // app, are done too. Only then may the instance go.
  session.addTaskAndWait([] {});
  // The instance is shared by the whole process; left set, it would keep this app alive into the
  // next test.
  IApp::setInstance(boost::shared_ptr<IApp>());
}

// The note's close button hides the notes shown until they change: a
// change to another note shows that one alone, not all that were closed.
TEST_F(StartUpTest, ClosedNotesStayAwayUntilTheyChange) {
  IApp::setInstance(app);
  AppDelegate delegate(app, new SessionEvents());
  MainWindow* window = delegate.mainWindow();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  Base::SerialExecutor session;
  // Two notes with different codes stand together, one per line, in the order they were sent.
  session.addTask([this] {
    app->showSessionNote(1, kServiceUnreachableMessage, "unreachable");
    app->showSessionNote(1, kEditsNotTakenNote, "not taken");
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->notice() == "unreachable\nnot taken"; }, 20000))
      << window->notice().toStdString();
  QToolButton* const close = window->findChild<QToolButton*>("noticeClose");
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  // The first note comes again unchanged and stays closed; the second has new text and returns.
  // Had the close been forgotten, both lines would show; had it covered the codes for good, the
  // wait below would time out.
  session.addTask([this] {
    app->showSessionNote(1, kServiceUnreachableMessage, "unreachable");
    app->showSessionNote(1, kEditsNotTakenNote, "not taken, and one more");
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->notice().isEmpty(); }, 20000));
  EXPECT_EQ(window->notice(), "not taken, and one more");
  session.addTaskAndWait([] {});
  IApp::setInstance(boost::shared_ptr<IApp>());
}

TEST_F(StartUpTest, TheMenuBarHasTheItemsWithCtrlShortcuts) {
  AppDelegate delegate(app, new SessionEvents());
  MainMenu const& menu = delegate.menu();
  struct Case {
    QAction* item;
    char const* text;
    char const* keys;
  };
  // toString gives the portable form of a shortcut, so these key names do not depend on the
  // language of the desktop.
  Case const cases[] = {
      {menu.preferences, "Preferences...", "Ctrl+,"},
      {menu.quit, "Quit Tulk", "Ctrl+Q"},
      {menu.copy, "Copy", "Ctrl+C"},
      {menu.play, "Play", "Space"},
      {menu.next, "Next", "Ctrl+Right"},
      {menu.previous, "Previous", "Ctrl+Left"},
      {menu.refresh, "Refresh", "Ctrl+R"},
      {menu.minimize, "Minimize", "Ctrl+M"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_NE(c.item, nullptr);
    EXPECT_EQ(c.item->text(), c.text);
    EXPECT_EQ(c.item->shortcut().toString(), c.keys);
  }
  // The items are the window's menu bar's, and it has no update item.
  QList<QAction*> const all = delegate.mainWindow()->menuBar()->findChildren<QAction*>();
  // findChildren searches the whole tree below the menu bar, so items inside its menus are found
  // as well.
  for (Case const& c : cases) EXPECT_TRUE(all.contains(c.item)) << c.text;
  for (QAction* action : all) EXPECT_NE(action->text(), "Check for Updates...");
}

// However the preferences window comes and goes, the main window's
// settings toggle shows whether it is open.
TEST_F(StartUpTest, TheSettingsToggleFollowsThePreferencesWindow) {
  AppDelegate delegate(app, new SessionEvents());
  QPushButton* const toggle = delegate.mainWindow()->settingsButton();
  PreferencesWindow* const preferences = delegate.preferencesWindow();
  // Called by hand, before the first of the openers below needs the window's contents.
  preferences->viewDidLoad();
  struct Case {
    char const* opener;
    std::function<void()> open;
  };
  Case const cases[] = {
      {"the Preferences menu item", [&] { delegate.menu().preferences->trigger(); }},
      {"the first run", [&] { delegate.openPreferencesOnFirstRun(); }},
      {"the toggle itself", [&] { toggle->click(); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.opener);
    // Also checks the round before: its close must have switched the toggle off, or the click of
    // the last case would close the window instead of opening it.
    ASSERT_FALSE(toggle->isChecked());
    c.open();
    EXPECT_TRUE(preferences->windowVisible());
    EXPECT_TRUE(toggle->isChecked());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preferences));
    // Its own close button.
    EXPECT_FALSE(preferences->close());
    // close() gave false, so the window refused Qt's close event and is put away by its own code.
    // The toggle changes at once, while the window's disappearance may take a few events and is
    // waited for.
    EXPECT_FALSE(toggle->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preferences->isVisible(); }, 20000));
  }
  // Looked at after the loop, when openPreferencesOnFirstRun has run.
  EXPECT_TRUE(delegate.settings()->boolForKey("NotFirstRun"));
  // Switching the toggle off hides the window.
  toggle->click();
  // Shown for real before it is switched off, or the check that it disappears would prove nothing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(preferences));
  toggle->click();
  EXPECT_FALSE(preferences->windowVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !preferences->isVisible(); }, 20000));
}

// The About panel shows the program's name and version, is wide enough for
// its title in the title bar, and has one size: it cannot be resized or
// maximised. A second request brings the same panel forward.
TEST_F(StartUpTest, AboutShowsTheProgramsNameAndVersionAtOneSize) {
  AppDelegate delegate(app, new SessionEvents());
  QAction* about = delegate.menu().about;
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->text(), "About Tulk");
  about->trigger();
  QPointer<QDialog> panel;
  // The panel is looked up by its object name among the top-level windows; the visibility test
  // passes over one that is closed but not yet destroyed.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "aboutPanel" && widget->isVisible()) panel = qobject_cast<QDialog*>(widget);
  ASSERT_TRUE(panel);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
  EXPECT_EQ(panel->windowTitle(), "About Tulk");
  EXPECT_TRUE(panel->findChild<QLabel*>("aboutName")->text().contains("Tulk"));
  EXPECT_EQ(panel->findChild<QLabel*>("aboutVersion")->text(), "Version " + programVersion());
  EXPECT_FALSE(programVersion().isEmpty());
  EXPECT_FALSE(panel->findChild<QLabel*>("aboutIcon")->pixmap().isNull());

  // Measured in the font Qt keeps for title bars, not the panel's own. A title 90 wide asks for a
  // panel of at least 250.
  int const title =
      QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(panel->windowTitle());
  EXPECT_GE(panel->width(), title + 160) << "the title shows whole between the window's buttons";
  EXPECT_EQ(panel->minimumSize(), panel->maximumSize()) << "one size";
  EXPECT_FALSE(panel->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(panel->windowFlags() & Qt::WindowMinimizeButtonHint);

  about->trigger();
  // Counted rather than looked up, since a second panel over the first would otherwise go
  // unnoticed.
  int panels = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "aboutPanel" && widget->isVisible()) ++panels;
  EXPECT_EQ(panels, 1);
  panel->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return panel.isNull(); }, 20000)) << "dismissed, it goes";
}

// Hide Tulk takes every window of the program off the screen, not only the
// main one; the program keeps running, and the settings toggle shows the
// preferences closed.
TEST_F(StartUpTest, HideTulkHidesEveryWindowOfTheProgram) {
  AppDelegate delegate(app, new SessionEvents());
  delegate.preferencesWindow()->viewDidLoad();
  delegate.mainWindow()->show();
  delegate.menu().preferences->trigger();
  delegate.menu().whatsNew->trigger();
  delegate.menu().about->trigger();
  std::vector<QWidget*> const windows = {static_cast<QWidget*>(delegate.mainWindow()),
                                         static_cast<QWidget*>(delegate.preferencesWindow()),
                                         static_cast<QWidget*>(delegate.whatsNewWindow())};
  // Each window has to be on the screen first, or it would pass as hidden without Hide having done
  // anything.
  for (QWidget* window : windows) ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // Kept apart from the list above because the panel may be destroyed when it goes; a plain
  // pointer would then dangle, while this one turns null.
  QPointer<QWidget> about;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "aboutPanel" && widget->isVisible()) about = widget;
  ASSERT_TRUE(about);

  delegate.menu().hide->trigger();
  for (QWidget* window : windows) {
    SCOPED_TRACE(window->objectName().toStdString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 20000));
  }
  // Destroyed or hidden will do. The null test comes first, so a destroyed panel is not asked
  // whether it is visible.
  EXPECT_TRUE(QTest::qWaitFor([&] { return about.isNull() || !about->isVisible(); }, 20000));
  EXPECT_FALSE(delegate.mainWindow()->settingsButton()->isChecked());
}

}  // namespace
}  // namespace Tulk
