// The main window's own behaviour: the message in place of the song table,
// closing hides, full screen (the top bar told of it), the album split
// view's divider, the keyboard for the list shown.
#include "gui/shell/main_window.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QHeaderView>
#include <QTableView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "gui/albums/album_split_view.h"
#include "gui/controls/top_bar.h"
#include "gui/look/themed_button.h"
#include "gui/sidebar/sidebar_pane.h"

namespace Tulk {
namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { window.reset(new MainWindow()); }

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

// A note (the service cannot be reached, a refresh that did not finish)
// leaves the song table in view, stands beside a message, and goes when
// the user closes it or an empty one comes.
TEST_F(MainWindowTest, ANoteLeavesTheSongTableInViewUntilClosed) {
  QLabel* table = new QLabel("songs");
  window->setSongTableWidget(table);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(window->notice(), "");
  window->showNotice("The music service cannot be reached.");
  EXPECT_EQ(window->notice(), "The music service cannot be reached.");
  EXPECT_TRUE(table->isVisible());
  QToolButton* const close = window->findChild<QToolButton*>("noticeClose");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->isVisible());
  close->click();
  EXPECT_EQ(window->notice(), "");
  EXPECT_TRUE(table->isVisible());

  window->showNotice("Again");
  window->showErrorMessage("Something failed");
  EXPECT_EQ(window->notice(), "Again");
  window->showNotice(QString());
  EXPECT_EQ(window->notice(), "");
  EXPECT_TRUE(window->isShowingErrorMessage());
}

// A note coming, changing or going above the table while the pointer is
// on a row (or a button pressed on one is held, a drag beginning) leaves
// that row under the pointer, where it was on screen: the table scrolls by
// the note's height. A table that cannot scroll that far keeps the note as
// it was until the pointer leaves the rows.
class MainWindowNoteTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    table = new QTableView();
    table->setModel(&model);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(19);
    table->viewport()->setMouseTracking(true);
    window->setSongTableWidget(table);
    window->resize(1000, 640);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  void fill(int rows) {
    model.clear();
    for (int row = 0; row < rows; ++row)
      model.appendRow(new QStandardItem(QString("song %1").arg(row)));
  }

  // The row under the point of the window, and where its top is.
  std::pair<int, int> rowAt(QPoint const& point) const {
    QModelIndex const index = table->indexAt(table->viewport()->mapFrom(window.get(), point));
    return {index.row(), table->viewport()->mapTo(window.get(), table->visualRect(index).topLeft()).y()};
  }

  // The pointer to the point of the window, over the table.
  void pointTo(QPoint const& point) {
    QTest::mouseMove(table->viewport(), table->viewport()->mapFrom(window.get(), point));
  }

  QStandardItemModel model;
  QTableView* table = nullptr;
};

TEST_F(MainWindowNoteTest, ANoteNeverMovesTheRowsUnderThePointer) {
  struct Case {
    char const* what;
    int scrolledTo;
    bool held;
  };
  for (Case const c : {Case{"at the top", 0, false}, Case{"scrolled", 1000, false},
                       Case{"at the end", 1 << 20, false}, Case{"a drag beginning", 500, true}}) {
    SCOPED_TRACE(c.what);
    window->showNotice(QString());
    QTest::mouseMove(window->sidebarPane(), QPoint(20, 20));
    fill(300);
    table->clearSelection();
    table->verticalScrollBar()->setValue(c.scrolledTo);
    QPoint const pointer = table->viewport()->mapTo(window.get(), QPoint(60, 100));
    pointTo(pointer);
    std::pair<int, int> const aimed = rowAt(pointer);
    ASSERT_GE(aimed.first, 0);
    if (c.held)
      QTest::mousePress(table->viewport(), Qt::LeftButton, {},
                        table->viewport()->mapFrom(window.get(), pointer));
    for (QString const note : {QString("The music service cannot be reached."),
                               QString("The music service cannot be reached.\nAnd a second line."),
                               QString()}) {
      window->showNotice(note);
      EXPECT_EQ(note, window->notice());
      EXPECT_EQ(aimed, rowAt(pointer)) << "at once";
      QTest::qWait(20);
      EXPECT_EQ(aimed, rowAt(pointer)) << "laid out";
      if (c.held) {
        pointTo(pointer + QPoint(30, 1));
        EXPECT_EQ(QModelIndexList{model.index(aimed.first, 0)},
                  table->selectionModel()->selectedRows())
            << "the drag took another row";
      }
    }
    if (c.held)
      QTest::mouseRelease(table->viewport(), Qt::LeftButton, {},
                          table->viewport()->mapFrom(window.get(), pointer + QPoint(30, 1)));
  }
}

TEST_F(MainWindowNoteTest, ANoteThatWouldMoveTheRowsWaitsForThePointerToLeave) {
  struct Case {
    char const* what;
    int rows;
    // The note shows before the pointer comes.
    bool shownBefore;
  };
  for (Case const c : {Case{"a note coming over a short list", 5, false},
                       Case{"a note going at the top", 300, true}}) {
    SCOPED_TRACE(c.what);
    QTest::mouseMove(window->sidebarPane(), QPoint(20, 20));
    window->showNotice(c.shownBefore ? "Shown" : "");
    fill(c.rows);
    table->verticalScrollBar()->setValue(0);
    QPoint const pointer = table->viewport()->mapTo(window.get(), QPoint(60, 30));
    pointTo(pointer);
    std::pair<int, int> const aimed = rowAt(pointer);
    ASSERT_GE(aimed.first, 0);
    window->showNotice(c.shownBefore ? "" : "Shown");
    QTest::qWait(20);
    EXPECT_EQ(aimed, rowAt(pointer));
    EXPECT_EQ(c.shownBefore ? "Shown" : "", window->notice()) << "not yet";
    pointTo(pointer + QPoint(200, 0));
    QTest::qWait(20);
    EXPECT_EQ(aimed, rowAt(pointer)) << "still on the rows";
    QTest::mouseMove(window->sidebarPane(), QPoint(20, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->notice() == (c.shownBefore ? "" : "Shown"); }))
        << "the pointer left";
  }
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

// The window gives the top bar its height and tells it of full screen:
// entering twice shifts once, and leaving returns every widget.
TEST_F(MainWindowTest, FullScreenShiftsOnceAndReturnsEveryWidget) {
  TopBar* bar = new TopBar;
  window->setTopBar(bar);
  window->resize(1000, 640);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  auto const places = [bar] {
    std::vector<QRect> out;
    for (QWidget const* child : bar->findChildren<QWidget*>()) out.push_back(child->geometry());
    return out;
  };
  std::vector<QRect> const before = places();
  int const playY = bar->playButton()->y();
  EXPECT_EQ(bar->geometry(), QRect(0, 0, window->centralWidget()->width(), 37));
  EXPECT_EQ(bar->prevButton()->x(), 46);

  window->enterFullScreenLayout();
  std::vector<QRect> const once = places();
  window->enterFullScreenLayout();
  EXPECT_EQ(places(), once) << "a second enter moves nothing";
  EXPECT_TRUE(bar->fullscreened());
  EXPECT_EQ(bar->prevButton()->x(), 61);
  EXPECT_EQ(bar->playButton()->x(), 95);
  EXPECT_EQ(window->topContainer()->height(), 45);
  EXPECT_EQ(bar->height(), 45);
  EXPECT_EQ(bar->playButton()->y(), playY + TopBarMetrics::kFullScreenShift);

  window->exitFullScreenLayout();
  window->exitFullScreenLayout();
  EXPECT_FALSE(bar->fullscreened());
  EXPECT_EQ(places(), before);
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
    MainWindow w;
    QAction item("Enter Full Screen");
    w.setFullScreenAction(&item);
    w.setWindowFlag(Qt::Tool, true);
    w.show();
    ASSERT_EQ(w.windowType(), Qt::Tool);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    c.enter(w, item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.windowType() == Qt::Window; }, 20000));
    EXPECT_TRUE(w.isFullScreen());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.showNormal();
    EXPECT_EQ(w.windowType(), Qt::Window) << "leaving full screen keeps the entry";
    EXPECT_TRUE(w.isVisible());
  }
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
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.rightPane()->width() == 870; }, 20000))
      << view.rightPane()->width();
  EXPECT_EQ(view.leftPane()->width(), 129) << "the column keeps its width";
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
  TopBar* bar = new TopBar;
  bar->setSearchField(search);
  window->setTopBar(bar);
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
