// The preferences window: panes, resizing to the pane, fading, closing,
// the general pane's check boxes bound to the settings, its theme choice,
// and the sign-in button bound to the sign-in controller.
#include "gui/prefs/preferences_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "gui/look/theme_helper.h"
#include "gui/prefs/preferences_geometry.h"
#include "gui/prefs/sign_in_controller.h"
#include "gui/common/settings_observer.h"
#include "core/linux/linux_app.h"
#include "core/linux/settings_file_preferences.h"
#include "tests/gui/prefs/sign_in_doubles.h"
#include "tests/gui/shell/gui_test_util.h"

namespace Tulk {
namespace {

TEST(PreferencesGeometryTest, TheWindowFitsThePaneAndKeepsItsTop) {
  struct Case {
    char const* name;
    std::vector<PaneChild> children;
    int needed;
  };
  Case const cases[] = {
      {"lowest visible bottom plus 20", {{10, 30, false}, {50, 100, false}, {10, 400, true}}, 170},
      {"all hidden: only the 20", {{10, 30, true}}, 20},
      {"no children", {}, 20},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(neededPaneHeight(c.children), c.needed);
  }
  // The chrome (400 - 300) stays; top edge, x and width too.
  EXPECT_EQ(resizedPreferencesFrame(QRect(50, 80, 440, 400), 300, 170), QRect(50, 80, 440, 270));
}

class PreferencesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settingsFile = boost::make_shared<SettingsFilePreferences>(folder.path("settings.json"));
    settingsFile->registerDefaults(LinuxApp::registeredDefaults());
    settings.reset(new SettingsObserver(settingsFile));
    window.reset(new PreferencesWindow(settings.get()));
  }

  // Waits until the resize animation has ended and the X server has
  // reported every size asked for: a round trip to it changes nothing more.
  bool settled() {
    return QTest::qWaitFor(
        [&] {
          if (window->isAnimatingResize()) return false;
          QRect const before = window->geometry();
          QGuiApplication::sync();
          return window->geometry() == before;
        },
        kWindowSystemMs);
  }

  // Generous: the X server answers late on a loaded machine.
  static constexpr int kWindowSystemMs = 10000;

  ScratchFolder folder;
  boost::shared_ptr<SettingsFilePreferences> settingsFile;
  std::unique_ptr<SettingsObserver> settings;
  std::unique_ptr<PreferencesWindow> window;
};

// The resize flag is process-wide: only the first switch of the whole
// program is made at once, so these cases run in one test.
TEST_F(PreferencesWindowTest, PanesSwitchAndTheWindowFollowsTheirHeight) {
  window->showWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->viewDidLoad();
  EXPECT_EQ(window->selectedPane(), PreferencesWindow::Accounts);
  EXPECT_EQ(window->selectedToolbarItem(), "accounts");
  EXPECT_FALSE(window->isAnimatingResize()) << "the first switch resizes at once";
  ASSERT_TRUE(settled());
  QRect const accounts = window->geometry();

  window->selectGeneral();
  EXPECT_EQ(window->selectedToolbarItem(), "general");
  EXPECT_TRUE(window->isAnimatingResize());
  ASSERT_TRUE(settled());
  QRect const general = window->geometry();
  EXPECT_GT(general.height(), accounts.height()) << "the general pane is the taller one";
  EXPECT_EQ(general.top(), accounts.top());
  EXPECT_EQ(general.x(), accounts.x());
  EXPECT_EQ(general.width(), accounts.width());
  // Every widget of the pane shows whole: none squeezed below its own
  // height, none cut off at the bottom.
  QWidget* generalPane = window->tabView()->currentWidget();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return generalPane->height() == window->tabView()->height(); }, kWindowSystemMs));
  for (QWidget* child : generalPane->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->isHidden()) continue;
    EXPECT_GE(child->height(), child->minimumSizeHint().height()) << child->objectName().toStdString();
    EXPECT_LE(child->geometry().bottom(), generalPane->height()) << child->objectName().toStdString();
  }
  // Coming back to a pane gives it the same height again.
  window->selectAccounts();
  ASSERT_TRUE(settled());
  (void)QTest::qWaitFor([&] { return window->height() == accounts.height(); }, kWindowSystemMs);
  EXPECT_EQ(window->height(), accounts.height());
  window->selectGeneral();
  ASSERT_TRUE(settled());
  (void)QTest::qWaitFor([&] { return window->height() == general.height(); }, kWindowSystemMs);
  EXPECT_EQ(window->height(), general.height());

  // A pane whose widgets are all hidden: the chrome plus 20.
  QLabel* hidden = new QLabel("nothing to see");
  window->setShortcutsWidget(hidden);
  hidden->hide();
  int const chrome = window->height() - window->tabView()->height();
  window->selectShortcuts();
  // The X server may still report a size asked for during the animation
  // before the last one comes back.
  ASSERT_TRUE(settled());
  (void)QTest::qWaitFor([&] { return window->height() == chrome + 20; }, kWindowSystemMs);
  EXPECT_EQ(window->height(), chrome + 20);
  EXPECT_EQ(window->selectedToolbarItem(), "shortcuts");
}

// Set up before it is first shown, as at start-up: each pane then shows
// every widget whole inside the window.
TEST_F(PreferencesWindowTest, EveryPaneFitsItsWidgetsWhenSetUpBeforeShowing) {
  window->setLastFmWidget(new QLabel("Last.fm"));
  window->setShortcutsWidget(new QLabel("Shortcuts"));
  window->viewDidLoad();
  window->showWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // First the pane the set-up chose, as it comes up; then each by its item.
  for (int pane : {-1, int(PreferencesWindow::General), int(PreferencesWindow::LastFm),
                   int(PreferencesWindow::Shortcuts), int(PreferencesWindow::Accounts)}) {
    switch (pane) {
      case PreferencesWindow::Accounts: window->selectAccounts(); break;
      case PreferencesWindow::General: window->selectGeneral(); break;
      case PreferencesWindow::LastFm: window->selectLastfm(); break;
      case PreferencesWindow::Shortcuts: window->selectShortcuts(); break;
      default: break;
    }
    ASSERT_TRUE(settled());
    QWidget* shown = window->tabView()->currentWidget();
    // What does not fit yet, one line each.
    auto const unfitting = [&] {
      std::vector<std::string> found;
      std::string const where = "pane " + std::to_string(pane) + ": ";
      if (shown->height() != window->tabView()->height())
        found.push_back(where + "the pane is not the tab view's height");
      // No taller than the pane's widgets at their natural size and 20 below.
      if (window->tabView()->height() > shown->layout()->totalSizeHint().height() + 20)
        found.push_back(where + "taller than its widgets need");
      for (QWidget* child : shown->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(window.get())) continue;
        std::string const name = std::string(child->metaObject()->className()) + " " +
                                 child->objectName().toStdString();
        QRect const inWindow(child->mapTo(window.get(), QPoint(0, 0)), child->size());
        if (inWindow.bottom() > window->rect().bottom())
          found.push_back(where + name + " ends below the window");
        if (child->height() < child->minimumSizeHint().height())
          found.push_back(where + name + " is squeezed");
      }
      return found;
    };
    // The X server may answer a size of the animation late: the layout
    // then places the widgets once more when the last size comes back.
    (void)QTest::qWaitFor([&] { return unfitting().empty(); }, kWindowSystemMs);
    EXPECT_EQ(unfitting(), std::vector<std::string>());
  }
}

// Near the bottom of the screen, a taller pane grows the window upwards
// rather than below the screen's edge.
TEST_F(PreferencesWindowTest, ATallerPaneKeepsTheWindowOnTheScreen) {
  window->viewDidLoad();
  window->showWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QRect const area = window->screen()->availableGeometry();
  window->move(window->x(), area.bottom() - window->frameGeometry().height() - 5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry().bottom() >= area.bottom() - 10; }, 20000));
  int const accountsHeight = window->height();
  window->selectGeneral();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isAnimatingResize(); }, 20000));
  (void)QTest::qWaitFor([&] { return window->height() > accountsHeight; }, 1000);
  EXPECT_GT(window->height(), accountsHeight);
  EXPECT_LE(window->frameGeometry().bottom(), area.bottom());
  EXPECT_GE(window->frameGeometry().top(), area.top());
  // Shown again after being moved off the bottom: back inside.
  window->hideWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 20000));
  window->move(window->x(), area.bottom() - 20);
  window->showWindow();
  (void)QTest::qWaitFor([&] { return window->frameGeometry().bottom() <= area.bottom(); }, 1000);
  EXPECT_LE(window->frameGeometry().bottom(), area.bottom());
}

TEST_F(PreferencesWindowTest, FadingInAndOut) {
  window->viewDidLoad();
  window->showWindow();
  EXPECT_TRUE(window->windowVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowOpacity() >= 1.0; }, 20000));

  // Shown fully: showing again only brings it to the front.
  window->showWindow();
  EXPECT_EQ(window->windowOpacity(), 1.0);

  // Hidden, then shown again while fading out: it fades in from nothing
  // and the pending order-out does nothing.
  window->hideWindow();
  EXPECT_FALSE(window->windowVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowOpacity() < 1.0; }, 20000));
  window->showWindow();
  EXPECT_LT(window->windowOpacity(), 0.5);
  // The fade-in ends after the fade-out would have: the order-out is due
  // by the time the window is opaque again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowOpacity() >= 1.0; }, 20000));
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->windowVisible());

  // The close button fades out; the window stays and comes back.
  EXPECT_FALSE(window->close());
  EXPECT_FALSE(window->windowVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 20000));
  window->showWindow();
  EXPECT_TRUE(window->isVisible());
}

// Keyboard only: Tab reaches the pane buttons from inside a pane, Space on
// one shows its pane, and Escape from a control that has no use for it
// closes the window as the close button does.
TEST_F(PreferencesWindowTest, TheKeyboardReachesEveryPaneAndEscapeCloses) {
  window->viewDidLoad();
  window->showWindow();
  QToolBar* const toolbar = window->findChild<QToolBar*>();
  ASSERT_NE(toolbar, nullptr);
  // Round the window once, from the accounts pane's only control.
  window->connectButton()->setFocus();
  QStringList reached;
  for (int step = 0; step < 12; ++step) {
    QWidget* const focused = window->focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Tab);
    QWidget* const next = window->focusWidget();
    for (QAction* item : toolbar->actions()) {
      if (toolbar->widgetForAction(item) == next) reached << item->objectName();
    }
    if (next == window->connectButton()) break;
  }
  EXPECT_EQ(reached.join(' ').toStdString(), "accounts general lastfm shortcuts");

  QWidget* const generalButton = toolbar->widgetForAction(toolbar->actions().at(PreferencesWindow::General));
  generalButton->setFocus();
  QTest::keyClick(generalButton, Qt::Key_Space);
  EXPECT_EQ(window->selectedPane(), int(PreferencesWindow::General));
  EXPECT_EQ(window->selectedToolbarItem(), "general");

  struct Case {
    char const* name;
    QWidget* focused;
  };
  Case const cases[] = {
      {"a check box", window->checkBoxForKey("ShowShareButton")},
      {"the theme choice", window->themeChooser()},
      {"a pane button", generalButton},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.focused, nullptr);
    window->showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowOpacity() >= 1.0; }, 20000));
    c.focused->setFocus();
    QTest::keyClick(c.focused, Qt::Key_Escape);
    EXPECT_FALSE(window->windowVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 20000));
  }
}

// The first run opens the preferences to sign in: Return, the window's
// first key, presses Log In (and not a pane button the keyboard could
// otherwise start on).
TEST_F(PreferencesWindowTest, ReturnInAWindowJustOpenedLogsIn) {
  window->viewDidLoad();
  window->showWindow();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  EXPECT_EQ(QApplication::focusWidget(), window->connectButton());
  QSignalSpy clicked(window->connectButton(), &QPushButton::clicked);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(clicked.count(), 1);
}

TEST_F(PreferencesWindowTest, BeforeSetUpTheCloseButtonClosesAtOnce) {
  window->showWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->windowVisible());
}

TEST_F(PreferencesWindowTest, CheckBoxesEditTheirKeysBothWays) {
  Json::Value table(Json::objectValue);
  table["ShowShareButton"] = true;
  settingsFile->registerDefaults(table);
  PreferencesWindow shown(settings.get());
  QCheckBox* share = shown.checkBoxForKey("ShowShareButton");
  QCheckBox* onlyLast = shown.checkBoxForKey("PostSongsToNotificationCenterOnlyLast");
  ASSERT_NE(share, nullptr);
  ASSERT_NE(onlyLast, nullptr);
  EXPECT_TRUE(share->isChecked()) << "the registered default";
  EXPECT_FALSE(onlyLast->isChecked());
  EXPECT_TRUE(share->isEnabled()) << "sharing is there to switch";

  onlyLast->click();
  EXPECT_TRUE(settingsFile->boolForKey("PostSongsToNotificationCenterOnlyLast"));
  settingsFile->setValueForKey("ShowShareButton", Json::Value(false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !share->isChecked(); }, 20000));
}

TEST_F(PreferencesWindowTest, ACheckBoxShowingAnotherWritersValueReportsNoEdit) {
  QCheckBox* const volume = window->checkBoxForKey("ShowVolume");
  ASSERT_NE(volume, nullptr);
  ASSERT_TRUE(volume->isChecked());
  // Whatever follows the box's edits (the window's own writer, or anyone
  // else) hears of the user's clicks only.
  QSignalSpy edits(volume, &QCheckBox::toggled);
  settingsFile->setValueForKey("ShowVolume", Json::Value(false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !volume->isChecked(); }, 20000));
  EXPECT_EQ(edits.count(), 0);
  volume->click();
  EXPECT_EQ(edits.count(), 1);
  EXPECT_TRUE(settingsFile->boolForKey("ShowVolume"));
}

TEST_F(PreferencesWindowTest, TheThemeChoiceOffersEveryThemeByNameAndStoresTheChosenOne) {
  QComboBox* const chooser = window->themeChooser();
  QSignalSpy changed(window.get(), &PreferencesWindow::themeChanged);
  QStringList const themes = ThemeHelper::availableThemes();
  ASSERT_EQ(chooser->count(), themes.size());
  // Each choice away from the stored theme, the last back to the first.
  for (QString const& theme : themes + QStringList{themes.front()}) {
    SCOPED_TRACE(theme.toStdString());
    int const index = chooser->findData(theme);
    ASSERT_GE(index, 0);
    EXPECT_EQ(chooser->itemText(index), ThemeHelper::themeName(theme));
    int const before = changed.count();
    auto const stored = [&] { return settingsFile->stringForKey("VisualTheme").value_or(""); };
    bool const differs = stored() != theme.toStdString();
    chooser->setCurrentIndex(index);
    emit chooser->activated(index);
    EXPECT_EQ(stored(), theme.toStdString());
    EXPECT_EQ(changed.count(), before + (differs ? 1 : 0)) << "only a new choice re-themes";
  }
}

TEST_F(PreferencesWindowTest, TheSignInButtonShowsTheControllerAndForwardsItsPress) {
  auto const service = boost::make_shared<ScriptedService>();
  SignInController controller;
  controller.start(service, boost::make_shared<BusyLibrary>());
  window->bindSignIn(&controller);
  QPushButton* const button = window->connectButton();
  EXPECT_EQ(button->text(), "Log In");
  EXPECT_TRUE(button->isEnabled());

  service->force(IService::Connecting);
  ASSERT_TRUE(deliverPending());
  EXPECT_EQ(button->text(), "Connecting...");
  EXPECT_FALSE(button->isEnabled());

  service->force(IService::Connected);
  ASSERT_TRUE(deliverPending());
  EXPECT_EQ(button->text(), "Log Out");
  ASSERT_TRUE(button->isEnabled());
  button->click();
  EXPECT_EQ(service->disconnects, 1);
  EXPECT_EQ(service->connects, 0);
}

}  // namespace
}  // namespace Tulk
