// The settings a user changes in the running program against the stand-in,
// each through its own control: running from the tray only, what Recently
// Added holds, the album cover size. Each shows at once, and after the
// program is quit and started again over the same settings, it is there
// still.
#include <cstdint>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QRadioButton>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "core/contracts/settings_keys.h"
#include "core/model/i_playlist.h"
#include "core/model/session_manager.h"
#include "core/model/song_array.h"
#include "gui/albums/album_grid_view.h"
#include "gui/desktop/desktop_services.h"
#include "gui/desktop/qt_tray_icon.h"
#include "gui/prefs/preferences_window.h"
#include "gui/prefs/recently_added_choice.h"
#include "gui/common/settings_observer.h"
#include "gui/shell/app_delegate.h"
#include "gui/shell/main_window.h"
#include "gui/shell/whats_new_window.h"
#include "gui/sidebar/playlist_view.h"
#include "gui/sidebar/sidebar_model.h"
#include "tests/gui/shell/demo_program_fixture.h"

namespace Tulk {
namespace {

// Answers every alert the program raises, noting its message.
class AlertAnswerer {
 public:
  AlertAnswerer() {
    _timer.setInterval(20);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        messages.push_back(box->text());
        box->accept();
      }
    });
    _timer.start();
  }

  std::vector<QString> messages;

 private:
  QTimer _timer;
};

class SettingsRestartTest : public DemoProgramTest {
 protected:
  // Six songs. The stand-in gives none of them a date of adding: none was
  // added in the last days, and all six are equally the newest.
  SettingsRestartTest() : DemoProgramTest({"sine 440", 5, 2, 1, 3}) {}

  SidebarTree const& sidebar() {
    PlaylistView* const view = window()->findChild<PlaylistView*>();
    return qobject_cast<SidebarModel*>(view->model())->tree();
  }

  // The length of the Recently Added list the sidebar shows (a click on
  // its row shows that list); -1 while there is none. The start shows the
  // stored library before it signs in.
  long recentlyAdded() {
    SidebarTree const& tree = sidebar();
    for (int row = 0; row < tree.rowCount(); ++row) {
      PlaylistWrapperPtr const shown = tree.playlist(row);
      if (shown && shown->playlist()->name() == "Recently Added")
        return static_cast<long>(shown->playlist()->songArray()->count());
    }
    return -1;
  }

  // The sidebar's headers, and the categories the program has, in order.
  std::vector<std::string> sidebarHeaders() {
    std::vector<std::string> headers;
    SidebarTree const& tree = sidebar();
    for (int row = 0; row < tree.rowCount(); ++row)
      if (tree.kind(row) == SidebarTree::Header) headers.push_back(tree.object(row).name);
    return headers;
  }
  std::vector<std::string> categories() {
    std::vector<std::string> names;
    for (PlaylistCategory const& category : program.app()->sessionManager()->categories())
      names.push_back(category.name());
    return names;
  }

  bool appIconShown() {
    return program.delegate()->desktopServices()->appTrayIcon()->trayIcon()->isVisible();
  }

  PreferencesWindow* preferences() { return program.delegate()->preferencesWindow(); }
  QSlider* coverSize() { return window()->findChild<QSlider*>("albumCellSizeSlider"); }
};

TEST_F(SettingsRestartTest, EachControlTakesEffectAtOnceAndAgainAfterARestart) {
  AlertAnswerer alerts;
  ASSERT_NO_FATAL_FAILURE(launch(returningUserSettings(), SilentApp::kCountsOnly, 6));
  // The last 14 days: the demo's first album was added a day ago, its
  // second weeks before.
  ASSERT_TRUE(QTest::qWaitFor([&] { return recentlyAdded() == 3; }, 30000)) << recentlyAdded();
  EXPECT_FALSE(appIconShown());
  EXPECT_EQ(window()->windowType(), Qt::Window);

  RecentlyAddedChoice* const choice = preferences()->recentlyAddedChoice();
  choice->bySongs()->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return recentlyAdded() == 6; }, 20000));
  choice->byDays()->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return recentlyAdded() == 3; }, 20000));
  choice->bySongs()->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return recentlyAdded() == 6; }, 20000));
  choice->songsField()->selectAll();
  QTest::keyClicks(choice->songsField(), "4");
  QTest::keyClick(choice->songsField(), Qt::Key_Return);
  EXPECT_EQ(choice->songsField()->text(), "4");
  EXPECT_TRUE(QTest::qWaitFor([&] { return recentlyAdded() == 4; }, 20000)) << recentlyAdded();

  QCheckBox* const trayOnly = preferences()->checkBoxForKey("statusbarMode");
  ASSERT_NE(trayOnly, nullptr);
  trayOnly->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return appIconShown(); }, 20000));
  EXPECT_EQ(alerts.messages, std::vector<QString>{"Taskbar Entry"});
  EXPECT_EQ(window()->windowType(), Qt::Window) << "the entry goes at the next start";

  ASSERT_NE(coverSize(), nullptr);
  QTest::keyClick(coverSize(), Qt::Key_PageUp);
  AlbumGridView* const grid = window()->findChild<AlbumGridView*>("imageBrowserView");
  EXPECT_TRUE(QTest::qWaitFor([&] { return grid->iconSize() == QSize(140, 140); }, 20000));

  program.quit();
  ASSERT_NO_FATAL_FAILURE(launch(returningUserSettings(), SilentApp::kCountsOnly, 6));
  // By songs still, the last four (by days there would be three).
  EXPECT_TRUE(QTest::qWaitFor([&] { return recentlyAdded() == 4; }, 30000)) << recentlyAdded();
  EXPECT_TRUE(preferences()->recentlyAddedChoice()->bySongs()->isChecked());
  EXPECT_EQ(preferences()->recentlyAddedChoice()->songsField()->text(), "4");
  EXPECT_EQ(window()->windowType(), Qt::Tool) << "no taskbar entry";
  EXPECT_TRUE(appIconShown());
  EXPECT_TRUE(preferences()->checkBoxForKey("statusbarMode")->isChecked());
  EXPECT_EQ(alerts.messages.size(), 1u) << "no alert at the start";
  EXPECT_EQ(coverSize()->value(), 140);
  EXPECT_EQ(window()->findChild<AlbumGridView*>("imageBrowserView")->iconSize(), QSize(140, 140));
}

// Every start, the first sign-in and the later ones that show the stored
// library before they sign in again, shows the categories in the program's
// order: the radio above the auto playlists.
TEST_F(SettingsRestartTest, TheSidebarKeepsTheCategoriesOrderOnEveryStart) {
  std::vector<std::string> const wanted = {"All", "Playlists", "Radio", "Auto Playlists"};
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    ASSERT_NO_FATAL_FAILURE(launch(returningUserSettings(), SilentApp::kCountsOnly, 6));
    ASSERT_TRUE(QTest::qWaitFor([&] { return categories() == wanted; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sidebarHeaders() == wanted; }, 20000))
        << ::testing::PrintToString(sidebarHeaders());
    program.quit();
  }
}

// A signed-in start shows none of the preferences, What's New and the
// equaliser, and makes none; asked for later, each is made then, with the
// settings as they are by then and the shortcut recorders in their pane.
TEST_F(SettingsRestartTest, WindowsTheStartDoesNotShowAreMadeWhenFirstAskedFor) {
  ASSERT_NO_FATAL_FAILURE(launch(returningUserSettings(), SilentApp::kCountsOnly, 6));
  auto made = [](char const* name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == name) return true;
    return false;
  };
  EXPECT_FALSE(made("preferencesWindow"));
  EXPECT_FALSE(made("whatsNewWindow"));
  EXPECT_FALSE(made("equaliserWindow"));

  AppDelegate* const delegate = program.delegate();
  bool const volumeShown = delegate->settings()->boolForKey(kShowVolumeKey);
  delegate->settings()->setBool(kShowVolumeKey, !volumeShown);
  delegate->menu().preferences->trigger();
  ASSERT_TRUE(made("preferencesWindow"));
  PreferencesWindow* const shown = preferences();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
  EXPECT_TRUE(window()->settingsButton()->isChecked());
  EXPECT_EQ(shown->checkBoxForKey(kShowVolumeKey)->isChecked(), !volumeShown);
  EXPECT_NE(shown->shortcutsPane()->findChild<QKeySequenceEdit*>(), nullptr) << "the recorders";
  // A later change still reaches it.
  delegate->settings()->setBool(kShowVolumeKey, volumeShown);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shown->checkBoxForKey(kShowVolumeKey)->isChecked() == volumeShown; }, 20000));
  window()->settingsButton()->click();
  EXPECT_FALSE(shown->windowVisible());

  delegate->menu().whatsNew->trigger();
  ASSERT_TRUE(made("whatsNewWindow"));
  EXPECT_TRUE(QTest::qWaitForWindowExposed(delegate->whatsNewWindow()));

  QAction* const equaliser = delegate->menu().equaliser;
  equaliser->trigger();
  ASSERT_TRUE(made("equaliserWindow"));
  QWidget* const panel = window()->findChild<QWidget*>("equaliserWindow");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(panel));
  EXPECT_TRUE(equaliser->isChecked());
  // Its close button fades it out, and the menu item follows.
  EXPECT_FALSE(panel->close());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !equaliser->isChecked(); }, 20000));
}

}  // namespace
}  // namespace Tulk
