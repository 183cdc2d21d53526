// The main window's own behaviour: the message in place of the song table,
// closing hides, full screen, the album split view's divider, the settings
// it follows.
#include "gui/shell/main_window.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QHeaderView>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <thread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "gui/albums/album_split_view.h"
#include "gui/common/settings_observer.h"
#include "core/linux/linux_app.h"
#include "core/linux/settings_file_preferences.h"
#include "tests/gui/shell/gui_test_util.h"

namespace Tulk {
namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settingsFile = boost::make_shared<SettingsFilePreferences>(folder.path("settings.json"));
    settingsFile->registerDefaults(LinuxApp::registeredDefaults());
    settings.reset(new SettingsObserver(settingsFile));
    window.reset(new MainWindow(settings.get()));
  }

  ScratchFolder folder;
  boost::shared_ptr<SettingsFilePreferences> settingsFile;
  std::unique_ptr<SettingsObserver> settings;
  std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, AMessageReplacesTheSongTableUntilItComesBack) {
  QLabel* table = new QLabel("songs");
  window->setSongTableWidget(table);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->startProgress();
  window->showErrorMessage("Something failed");
  EXPECT_TRUE(window->isShowingErrorMessage());
  EXPECT_EQ(window->errorMessage(), "Something failed");
  EXPECT_FALSE(table->isVisible());
  EXPECT_FALSE(window->progressIndicator()->isVisible()) << "a message ends the spinner";
  window->showSongTable();
  EXPECT_FALSE(window->isShowingErrorMessage());
  EXPECT_TRUE(table->isVisible());
}

TEST_F(MainWindowTest, ClosingHidesTheWindowUnchanged) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QRect const before = window->geometry();
  EXPECT_FALSE(window->close()) << "the close is refused";
  EXPECT_FALSE(window->isVisible());
  window->bringToFront();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(window->geometry().size(), before.size());
}

struct TopBarWidgets {
  QPushButton* previous = new QPushButton("<");
  QPushButton* play = new QPushButton(">");
  QPushButton* next = new QPushButton(">>");
  QLabel* title = new QLabel("A title");
  QLabel* artist = new QLabel("An artist");
  QLabel* elapsed = new QLabel("0:00");
  QSlider* slider = new QSlider(Qt::Horizontal);
  QLabel* remaining = new QLabel("-3:00");
  QWidget* volume = new QWidget();
  QWidget* search = new QWidget();

  void install(MainWindow& window) {
    window.setTransportButtons(previous, play, next);
    window.setNowPlayingLines(title, artist);
    window.setTimeControls(elapsed, slider, remaining);
    window.setVolumeHolder(volume);
    window.setSearchField(search);
  }
  std::vector<QRect> places() const {
    return {previous->geometry(), play->geometry(), next->geometry(), title->geometry(),
            artist->geometry(),   elapsed->geometry(), slider->geometry(), remaining->geometry(),
            volume->geometry(),   search->geometry()};
  }
};

TEST_F(MainWindowTest, FullScreenShiftsOnceAndReturnsEveryWidget) {
  TopBarWidgets bar;
  bar.install(*window);
  window->resize(1000, 640);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  std::vector<QRect> const before = bar.places();
  EXPECT_EQ(bar.previous->x(), 46);
  EXPECT_EQ(window->topContainer()->height(), 37);

  window->enterFullScreenLayout();
  std::vector<QRect> const once = bar.places();
  window->enterFullScreenLayout();
  EXPECT_EQ(bar.places(), once) << "a second enter moves nothing";
  EXPECT_EQ(bar.previous->x(), 61);
  EXPECT_EQ(bar.play->x(), 95);
  EXPECT_EQ(window->topContainer()->height(), 45);
  EXPECT_EQ(bar.play->y(), before[1].y() + TopBarMetrics::kFullScreenShift);

  window->exitFullScreenLayout();
  window->exitFullScreenLayout();
  EXPECT_EQ(bar.places(), before);
  EXPECT_EQ(window->topContainer()->height(), 37);
}

// The View menu's item enters and leaves full screen and says which it
// will do, however the window got there; Escape leaves full screen.
TEST_F(MainWindowTest, TheFullScreenItemFollowsTheStateAndEscapeLeavesFullScreen) {
  QTableView* table = new QTableView();
  window->setSongTableWidget(table);
  QAction item("Enter Full Screen");
  window->setFullScreenAction(&item);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(item.text(), "Enter Full Screen");

  item.trigger();
  EXPECT_TRUE(window->isFullScreen());
  EXPECT_TRUE(window->fullscreened());
  EXPECT_EQ(item.text(), "Exit Full Screen");
  table->setFocus();
  QTest::keyClick(table, Qt::Key_Escape);
  EXPECT_FALSE(window->isFullScreen());
  EXPECT_FALSE(window->fullscreened());
  EXPECT_EQ(item.text(), "Enter Full Screen");

  window->showFullScreen();
  EXPECT_EQ(item.text(), "Exit Full Screen");
  item.trigger();
  EXPECT_FALSE(window->isFullScreen());
  EXPECT_EQ(item.text(), "Enter Full Screen");

  // Out of full screen Escape does nothing to the window.
  QTest::keyClick(table, Qt::Key_Escape);
  EXPECT_FALSE(window->isFullScreen());
  EXPECT_TRUE(window->isVisible());
}

// A window without a taskbar entry ("statusbarMode": a tool window) gets
// one when it goes full screen, from the menu or from the window system,
// and keeps it afterwards.
TEST_F(MainWindowTest, AWindowWithoutATaskbarEntryGetsOneInFullScreen) {
  struct Case {
    char const* how;
    std::function<void(MainWindow&, QAction&)> enter;
  };
  std::vector<Case> const cases = {
      {"the menu item", [](MainWindow&, QAction& item) { item.trigger(); }},
      {"the window system", [](MainWindow& w, QAction&) { w.showFullScreen(); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.how);
    MainWindow w(settings.get());
    QAction item("Enter Full Screen");
    w.setFullScreenAction(&item);
    w.setWindowFlag(Qt::Tool, true);
    w.show();
    ASSERT_EQ(w.windowType(), Qt::Tool);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    c.enter(w, item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.windowType() == Qt::Window; }, 5000));
    EXPECT_TRUE(w.isFullScreen());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.showNormal();
    EXPECT_EQ(w.windowType(), Qt::Window) << "leaving full screen keeps the entry";
    EXPECT_TRUE(w.isVisible());
  }
}

TEST_F(MainWindowTest, DarkThemeKeepsThePreviousButtonAt61) {
  TopBarWidgets bar;
  bar.install(*window);
  window->setDarkTheme(true);
  EXPECT_EQ(bar.previous->x(), 61);
  window->enterFullScreenLayout();
  EXPECT_EQ(bar.previous->x(), 61);
  window->exitFullScreenLayout();
  EXPECT_EQ(bar.previous->x(), 61);
}

TEST_F(MainWindowTest, SwitchingShowVolumeHidesTheControlAndMovesTheText) {
  TopBarWidgets bar;
  bar.install(*window);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->viewDidLoad();
  EXPECT_TRUE(bar.volume->isVisible());
  EXPECT_EQ(bar.artist->x(), bar.volume->x() + bar.volume->width() + 5);
  settings->setBool("ShowVolume", false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.volume->isVisible(); }, 5000));
  EXPECT_EQ(bar.artist->x(), bar.next->x() + bar.next->width() + 25);
  settings->setBool("ShowVolume", true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar.volume->isVisible(); }, 5000));
  EXPECT_EQ(bar.artist->x(), bar.volume->x() + bar.volume->width() + 5);
}

// At start the window reads its settings before the playback controls
// hand it their widgets: a control handed over after that read still shows
// or hides as its setting says, and the top bar is laid out for what shows.
TEST_F(MainWindowTest, ControlsSwitchedOffStayOffWhenTheyArriveAfterTheSettingsWereRead) {
  settings->setBool("ShowVolume", false);
  settings->setBool("ShowShareButton", false);
  window->viewDidLoad();
  TopBarWidgets bar;
  bar.install(*window);
  QWidget* share = new QWidget();
  window->setShareButton(share);
  window->resize(1000, 640);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_FALSE(bar.volume->isVisible());
  EXPECT_EQ(bar.artist->x(), bar.next->x() + bar.next->width() + 25);
  EXPECT_FALSE(share->isVisible());
  EXPECT_EQ(window->topContainer()->width(), window->centralWidget()->width());

  // Switched on at run time, both come back as they would have from the start.
  settings->setBool("ShowVolume", true);
  settings->setBool("ShowShareButton", true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar.volume->isVisible() && share->isVisible(); }, 5000));
  EXPECT_EQ(bar.artist->x(), bar.volume->x() + bar.volume->width() + 5);
}

TEST_F(MainWindowTest, RichTextLinesAreMeasuredByTheirWordsNotTheirMarkup) {
  TopBarWidgets bar;
  bar.artist->setTextFormat(Qt::RichText);
  bar.artist->setText("<b style=\"color:rgba(255,255,255,1.00)\">An artist</b>&nbsp;&nbsp;"
                      "<b style=\"color:rgba(255,255,255,0.50)\">An album</b>");
  bar.install(*window);
  window->resize(1000, 640);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->resizeTopViews();
  // The words are far shorter than 200 points: the text keeps 200 and the
  // slider has its full 200.
  EXPECT_EQ(bar.slider->width(), 200);
}

TEST_F(MainWindowTest, HidingTheShareButtonGivesItsRoomToTheTopBar) {
  TopBarWidgets bar;
  bar.install(*window);
  QWidget* share = new QWidget();
  window->setShareButton(share);
  window->resize(1000, 640);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  settings->setBool("ShowShareButton", true);
  window->viewDidLoad();
  int const width = window->centralWidget()->width();
  EXPECT_EQ(window->topContainer()->width(), width - 63);
  // Centred 20 points right of the bar's end.
  EXPECT_EQ(share->geometry().center().x() + 1, width - 63 + 20);
  int const searchX = bar.search->x();
  settings->setBool("ShowShareButton", false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !share->isVisible(); }, 5000));
  EXPECT_EQ(window->topContainer()->width(), width);
  EXPECT_EQ(bar.search->x(), searchX + 63) << "the search field moves into the room";
  settings->setBool("ShowShareButton", true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return share->isVisible(); }, 5000));
  EXPECT_EQ(window->topContainer()->width(), width - 63);
  EXPECT_EQ(bar.search->x(), searchX);
}

TEST_F(MainWindowTest, TheTableHeaderIsTwentyHighInAndOutOfFullScreen) {
  QTableView* table = new QTableView();
  table->horizontalHeader()->setFixedHeight(30);
  window->setSongTableWidget(table);
  EXPECT_EQ(table->horizontalHeader()->maximumHeight(), 20);
  window->enterFullScreenLayout();
  EXPECT_EQ(table->horizontalHeader()->maximumHeight(), 20);
  window->exitFullScreenLayout();
  EXPECT_EQ(table->horizontalHeader()->maximumHeight(), 20);
}

TEST_F(MainWindowTest, SettingsChangedOnAnotherThreadReachTheWindowOnTheGuiThread) {
  TopBarWidgets bar;
  bar.install(*window);
  window->show();
  window->viewDidLoad();
  QThread* gui = QThread::currentThread();
  QThread* seen = nullptr;
  settings->observe("ShowVolume", nullptr, [&] { seen = QThread::currentThread(); });
  std::thread writer([&] { settingsFile->setValueForKey("ShowVolume", false); });
  writer.join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.volume->isVisible(); }, 5000));
  EXPECT_EQ(seen, gui);
}

TEST_F(MainWindowTest, TheAlbumSplitViewAppliesItsDividerOnce) {
  AlbumSplitView view;
  QWidget* browser = new QWidget();
  QWidget* songs = new QWidget();
  view.setLeftWidget(browser);
  view.setRightWidget(songs);
  view.resize(900, 600);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  EXPECT_EQ(view.positionOfDivider(), -1);
  view.setPositionOfDivider(130, true);
  EXPECT_EQ(view.leftPane()->geometry(), QRect(0, 0, 129, 600));
  EXPECT_EQ(view.rightPane()->geometry(), QRect(131, 0, 770, 600));
  view.resize(1000, 600);
  QTest::qWait(20);
  EXPECT_EQ(view.leftPane()->width(), 129) << "the column keeps its width";
  EXPECT_EQ(view.rightPane()->width(), 870);
  view.setPositionOfDivider(0, false);
  EXPECT_FALSE(view.leftPane()->isVisible());
  EXPECT_EQ(view.rightPane()->geometry(), QRect(1, 0, 1000, 600));
  view.setPositionOfDivider(1000, false);
  EXPECT_EQ(view.leftPane()->width(), 999);
  EXPECT_EQ(view.rightPane()->x(), 1001);
}

TEST_F(MainWindowTest, BecomingActiveGivesTheKeyboardToTheListShown) {
  QLineEdit* search = new QLineEdit;
  QListWidget* songs = new QListWidget;
  QListWidget* albums = new QListWidget;
  window->setSearchField(search);
  window->setSongTableWidget(songs);
  window->setAlbumBrowserWidget(albums);
  window->albumSplitView()->setPositionOfDivider(0, false);
  QWidget other;
  other.resize(100, 100);
  // Other test programs may share the display and take the focus: try
  // again a few times.
  auto activate = [](QWidget* w) {
    w->show();
    for (int attempt = 0; attempt < 5; ++attempt) {
      w->activateWindow();
      if (QTest::qWaitForWindowActive(w, 2000)) return true;
    }
    return false;
  };
  struct Case {
    char const* name;
    double divider;
    QWidget* focused;
  };
  double const fullWidth = -1;  // the split view's width
  Case const cases[] = {
      {"the song list alone", 0, songs},
      {"a column of albums beside the songs", 130, albums},
      {"the albums filling the area", fullWidth, albums},
      {"the song list alone again", 0, songs},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    AlbumSplitView* split = window->albumSplitView();
    split->setPositionOfDivider(c.divider == fullWidth ? split->width() : c.divider, false);
    ASSERT_TRUE(activate(&other));
    ASSERT_TRUE(activate(window.get()));
    EXPECT_EQ(window->focusWidget(), c.focused);
    // The user moves to the search field; the next activation moves back.
    search->setFocus();
    EXPECT_EQ(window->focusWidget(), search);
  }
}

}  // namespace
}  // namespace Tulk
