// The album browser in a window: coalesced reloads, the anchor and the
// selection, selection both ways, the double-click play, larger art after
// "AlbumCellSize" grows, art only for drawn cells, the covers in view first
// after a long scroll.
#include "gui/albums/album_view_controller.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "gui/albums/album_browser_model.h"
#include "gui/albums/album_grid_view.h"
#include "core/base/global_locale.h"
#include "core/base/log_stream.h"
#include "tests/gui/albums/album_doubles.h"
#include "tests/gui/event_loop_wait.h"
#include "tests/gui/temp_settings.h"
#include "tests/support/fake_app.h"

namespace Tulk {
namespace {

// Generous: a reload comes a second after the value, later on a loaded
// machine.
constexpr int kReloadWait = 10000;

class AlbumViewControllerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }

  void SetUp() override {
    app = FakeApp::install();
    temp.settings().setIntegerForKey("AlbumCellSize", 100);
    stash = boost::make_shared<RecordingStash>();
    app->setAlbumArtStash(stash);
    playlist = boost::make_shared<GroupedStub>();
    controller.reset(new AlbumViewController(app, &temp.settings()));
    view.reset(new AlbumGridView());
    view->resize(500, 400);
    controller->setView(view.get());
    tester.reset(new QAbstractItemModelTester(controller->model(),
                                              QAbstractItemModelTester::FailureReportingMode::Fatal));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }

  void TearDown() override {
    tester.reset();
    view.reset();
    controller.reset();
  }

  std::vector<std::string> shownTitles() {
    std::vector<std::string> titles;
    for (SongGrouping const& shown : controller->model()->groupings())
      titles.push_back(shown.title());
    return titles;
  }

  std::vector<std::string> many(int count, std::string const& prefix = "Album ") {
    std::vector<std::string> titles;
    for (int i = 0; i < count; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "%04d", i);
      titles.push_back(prefix + number);
    }
    return titles;
  }

  // Waits, with room for a loaded machine, until the grid has been reloaded
  // `count` times since resets began recording.
  static bool reloaded(QSignalSpy& resets, int count) {
    return QTest::qWaitFor([&] { return resets.count() >= count; }, kReloadWait);
  }

  // Waits until the grid shows cells to click.
  void waitForCells() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->visibleRows().empty(); }, kReloadWait));
  }

  // Turns the mouse wheel down (negative: up) by notches, one at a time,
  // each drawn before the next, as a quick hand does; stops at an end.
  void turnWheel(int notches) {
    struct PaintCount : QObject {
      int paints = 0;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
      }
    } counter;
    view->viewport()->installEventFilter(&counter);
    QPointF const at = view->viewport()->rect().center();
    for (int i = 0; i < std::abs(notches); ++i) {
      int const painted = counter.paints;
      int const position = view->verticalScrollBar()->value();
      QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(),
                        QPoint(0, notches > 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(view->viewport(), &wheel);
      if (view->verticalScrollBar()->value() == position) break;
      ASSERT_TRUE(waitFor([&] { return counter.paints > painted; }));
    }
    view->viewport()->removeEventFilter(&counter);
  }

  std::set<std::string> titlesInView() {
    std::set<std::string> titles;
    for (int row : view->visibleRows())
      titles.insert(controller->model()->groupings()[static_cast<std::size_t>(row)].title());
    return titles;
  }

  // Whether every cell in view shows its cover.
  bool coversInViewShown() {
    for (int row : view->visibleRows()) {
      AlbumItem const* item = controller->model()->item(row);
      if (!item->pictureIsCurrent() || item->shownPicture().isNull()) return false;
    }
    return true;
  }

  void clickRow(int row) {
    QRect const cell = view->visualRect(controller->model()->index(row));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  }

  boost::shared_ptr<FakeApp> app;
  TempSettings temp;
  boost::shared_ptr<RecordingStash> stash;
  boost::shared_ptr<GroupedStub> playlist;
  std::unique_ptr<AlbumViewController> controller;
  std::unique_ptr<AlbumGridView> view;
  std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(AlbumViewControllerTest, ANewPlaylistShowsAtOnceLaterValuesCoalesceToOneReloadASecond) {
  playlist->groupings() = groupings({"A", "B"});
  QSignalSpy resets(controller->model(), &QAbstractItemModel::modelReset);
  controller->setBrowserPlaylist(playlist);
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"A", "B"}));
  // The same playlist again changes nothing.
  controller->setBrowserPlaylist(playlist);
  // Ten deliveries within a second: one reload, a second after the first.
  QElapsedTimer sinceFirst;
  qint64 reloadedAfter = -1;
  QObject::connect(controller->model(), &QAbstractItemModel::modelReset, controller.get(),
                   [&] { reloadedAfter = sinceFirst.elapsed(); });
  // Started before the first value is published, so that a late turn of
  // the event loop cannot make the wait look shorter than it was.
  sinceFirst.start();
  // Published without a turn of the event loop in between: all ten are
  // delivered (through the main queue) in one turn, however slow the
  // machine, long before the reload the first one asks for.
  for (int i = 0; i < 10; ++i) {
    std::vector<std::string> titles = {"A", "B"};
    titles.push_back("C" + std::to_string(i));
    playlist->groupings() = groupings(titles);
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto const& visible = controller->visibleGroupings();
        return visible.size() == 3u && visible.back().title() == "C9";
      },
      kReloadWait));
  EXPECT_EQ(resets.count(), 1);
  EXPECT_TRUE(reloaded(resets, 2));
  EXPECT_GE(reloadedAfter, 950);
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"A", "B", "C9"}));
  // No reload follows: a wait past the reload's second, for what must not come.
  QTest::qWait(1200);
  EXPECT_EQ(resets.count(), 2);
  // An empty playlist keeps what is shown.
  controller->setBrowserPlaylist(boost::shared_ptr<IPlaylist>());
  EXPECT_EQ(shownTitles().size(), 3u);
}

TEST_F(AlbumViewControllerTest, AtTheTopAReloadNeitherScrollsNorLosesTheSelectedGrouping) {
  playlist->groupings() = groupings(many(200));
  controller->setBrowserPlaylist(playlist);
  ASSERT_NO_FATAL_FAILURE(waitForCells());
  clickRow(2);
  EXPECT_EQ(playlist->selections, (std::vector<std::string>{"Album 0002"}));
  // A grouping comes in before the selected one.
  QSignalSpy resets(controller->model(), &QAbstractItemModel::modelReset);
  std::vector<std::string> titles = many(200);
  titles.insert(titles.begin(), "Aaa first");
  playlist->groupings() = groupings(titles);
  ASSERT_TRUE(reloaded(resets, 1));
  EXPECT_EQ(view->verticalScrollBar()->value(), 0);
  ASSERT_EQ(view->selectedRows(), (std::vector<int>{3}));
  // Restoring the selection tells the playlist nothing.
  EXPECT_EQ(playlist->selections.size(), 1u);
}

TEST_F(AlbumViewControllerTest, FurtherDownTheReloadKeepsTheMiddleInView) {
  playlist->groupings() = groupings(many(400));
  controller->setBrowserPlaylist(playlist);
  ASSERT_NO_FATAL_FAILURE(waitForCells());
  view->scrollTo(controller->model()->index(200), QAbstractItemView::PositionAtCenter);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        std::vector<int> const rows = view->visibleRows();
        return std::find(rows.begin(), rows.end(), 200) != rows.end();
      },
      kReloadWait));
  std::vector<int> const before = view->visibleRows();
  ASSERT_FALSE(before.empty());
  ASSERT_NE(before.front(), 0);
  int const middle = (before.front() + before.back()) / 2;
  // Many groupings come in before: the grouping now at the middle position
  // is scrolled into view.
  QSignalSpy resets(controller->model(), &QAbstractItemModel::modelReset);
  std::vector<std::string> titles = many(400);
  std::vector<std::string> const front = many(100, "Aaa ");
  titles.insert(titles.begin(), front.begin(), front.end());
  playlist->groupings() = groupings(titles);
  ASSERT_TRUE(reloaded(resets, 1));
  // The anchored row is scrolled to once the reload's layout is done.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        std::vector<int> const after = view->visibleRows();
        return std::find(after.begin(), after.end(), middle) != after.end();
      },
      kReloadWait));
}

TEST_F(AlbumViewControllerTest, SelectionGoesBothWaysAndTheEmptyGroupingChangesNothing) {
  playlist->groupings() = groupings({"A", "B", "C", "D"});
  controller->setBrowserPlaylist(playlist);
  ASSERT_NO_FATAL_FAILURE(waitForCells());
  std::vector<std::string> lines;
  Base::LogStream::Sink const previous =
      Base::LogStream::setSink([&lines](std::string const& line) { lines.push_back(line); });
  QSignalSpy searches(controller.get(), &AlbumViewController::searchRequested);
  clickRow(1);
  EXPECT_EQ(playlist->selections, (std::vector<std::string>{"B"}));
  EXPECT_EQ(searches.count(), 1);
  // The core's selected grouping selects its cell and says so in the
  // debug log, the one the click chose as well as another.
  playlist->selectedGrouping().signal(grouping("D"));
  bool const selected =
      QTest::qWaitFor([&] { return view->selectedRows() == std::vector<int>{3}; }, kReloadWait);
  Base::LogStream::setSink(previous);
  EXPECT_TRUE(selected);
  EXPECT_EQ(lines, (std::vector<std::string>{"seleeee: 1", "seleeee: 3"}));
  // The empty grouping (the sidebar's current row clicked again) changes
  // nothing.
  playlist->selectedGrouping().signal(SongGrouping());
  ASSERT_TRUE(deliverQueued());
  EXPECT_EQ(view->selectedRows(), (std::vector<int>{3}));
}

TEST_F(AlbumViewControllerTest, AClickOnACellWhoseGroupingHasGoneIsIgnored) {
  playlist->groupings() = groupings({"A", "B", "C", "D"});
  controller->setBrowserPlaylist(playlist);
  ASSERT_NO_FATAL_FAILURE(waitForCells());
  // New groupings: the grid still shows the old ones for up to a second.
  // The clicks follow their delivery without a turn of the event loop, so
  // the reload cannot come first.
  QSignalSpy resets(controller->model(), &QAbstractItemModel::modelReset);
  playlist->groupings() = groupings({"C", "D"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller->visibleGroupings().size() == 2u; },
                              kReloadWait));
  ASSERT_EQ(shownTitles().size(), 4u);
  clickRow(1);  // B: gone
  EXPECT_TRUE(playlist->selections.empty());
  clickRow(3);  // D: index 1 of the new list, still there
  EXPECT_EQ(playlist->selections, (std::vector<std::string>{"D"}));
  ASSERT_TRUE(reloaded(resets, 1));
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"C", "D"}));
  EXPECT_EQ(view->selectedRows(), (std::vector<int>{1}));
}

TEST_F(AlbumViewControllerTest, DoubleClickPlaysHalfASecondLater) {
  playlist->groupings() = groupings({"A", "B"});
  controller->setBrowserPlaylist(playlist);
  ASSERT_NO_FATAL_FAILURE(waitForCells());
  QElapsedTimer sinceClick;
  qint64 playedAfter = -1;
  int plays = 0;
  QObject::connect(controller.get(), &AlbumViewController::playFirstRequested, controller.get(),
                   [&] {
                     ++plays;
                     playedAfter = sinceClick.elapsed();
                   });
  QRect const cell = view->visualRect(controller->model()->index(1));
  sinceClick.start();
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return plays == 1; }, kReloadWait));
  EXPECT_GE(playedAfter, 490);
}

// Chosen by a click, a cell filters the songs at once but narrows the grid
// only after the double-click time, so that a second click still lands on
// it; chosen by a key, it narrows at once.
TEST_F(AlbumViewControllerTest, AClickNarrowsTheGridOnlyAfterTheDoubleClickTime) {
  playlist->groupings() = groupings({"A", "B", "C"});
  controller->setBrowserPlaylist(playlist);
  ASSERT_NO_FATAL_FAILURE(waitForCells());
  QSignalSpy searches(controller.get(), &AlbumViewController::searchRequested);
  QSignalSpy narrows(controller.get(), &AlbumViewController::adjustCollectionRequested);
  clickRow(1);
  EXPECT_EQ(playlist->selections, (std::vector<std::string>{"B"}));
  EXPECT_EQ(searches.count(), 1);
  EXPECT_EQ(narrows.count(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return narrows.count() == 1; }, kReloadWait));

  view->setFocus();
  QTest::keyClick(view.get(), Qt::Key_Right);
  EXPECT_EQ(playlist->selections, (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(narrows.count(), 2);
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  EXPECT_EQ(narrows.count(), 2);
}

TEST_F(AlbumViewControllerTest, ArtIsAskedForDrawnCellsOnlyAndLargerAfterTheCellsGrow) {
  playlist->groupings() = groupings(many(300));
  controller->setBrowserPlaylist(playlist);
  // One drawing of the grid asks for every cell in view.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !stash->requests.empty(); }, kReloadWait));
  std::vector<int> const drawn = view->visibleRows();
  ASSERT_FALSE(drawn.empty());
  ASSERT_LT(drawn.size(), 300u);
  // One request per drawn cell (one album each), at the drawn pixel size.
  std::set<std::string> asked;
  for (auto const& request : stash->requests) asked.insert(request.album);
  std::set<std::string> expected;
  for (int row : drawn) expected.insert(controller->model()->item(row)->title().toStdString());
  EXPECT_EQ(asked, expected);
  EXPECT_EQ(stash->requests.size(), expected.size());
  int const pixels = static_cast<int>(100 * view->devicePixelRatioF());
  for (auto const& request : stash->requests) EXPECT_EQ(request.size, pixels);

  // A cover arriving redraws its cell, and only its cell, with the cover
  // (made off the GUI thread).
  QSignalSpy changed(controller->model(), &QAbstractItemModel::dataChanged);
  AlbumItem* const first = controller->model()->item(drawn.front());
  ASSERT_EQ(stash->requests.front().album, first->title().toStdString());
  QRect const cell = view->visualRect(controller->model()->index(drawn.front()));
  QPoint const centre(cell.center().x(), cell.top() + cell.width() / 2);
  auto shownColour = [&] { return view->viewport()->grab().toImage().pixelColor(centre); };
  EXPECT_NE(shownColour(), QColor(Qt::red));
  stash->requests.front().promise->deliver(RecordingStash::cover(Qt::red, 100));
  EXPECT_TRUE(QTest::qWaitFor([&] { return first->pictureIsCurrent(); }, kReloadWait));
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownColour() == QColor(Qt::red); }, kReloadWait));
  ASSERT_GE(changed.count(), 1);
  for (QList<QVariant> const& change : changed)
    EXPECT_EQ(change.at(0).toModelIndex().row(), drawn.front());

  // Bigger cells: larger art a second later, for the cells drawn again.
  std::size_t const before = stash->requests.size();
  long const largerSize = static_cast<long>(150 * view->devicePixelRatioF());
  auto largerCount = [&] {
    std::size_t count = 0;
    for (std::size_t i = before; i < stash->requests.size(); ++i)
      if (stash->requests[i].size == largerSize) ++count;
    return count;
  };
  QElapsedTimer sinceGrown;
  sinceGrown.start();
  temp.settings().setIntegerForKey("AlbumCellSize", 150);
  controller->setZoomValue();
  ASSERT_TRUE(QTest::qWaitFor([&] { return largerCount() > 0; }, kReloadWait));
  EXPECT_GE(sinceGrown.elapsed(), 990);
  QTest::qWait(200);
  EXPECT_EQ(largerCount(), stash->requests.size() - before);
  // Smaller cells ask for nothing new: only cells drawn for the first time
  // ask, at their first drawing.
  std::size_t const grown = stash->requests.size();
  std::set<std::string> before150;
  for (std::size_t i = 0; i < grown; ++i) before150.insert(stash->requests[i].album);
  temp.settings().setIntegerForKey("AlbumCellSize", 100);
  controller->setZoomValue();
  QTest::qWait(1300);
  for (std::size_t i = grown; i < stash->requests.size(); ++i)
    EXPECT_EQ(before150.count(stash->requests[i].album), 0u) << stash->requests[i].album;
}

TEST_F(AlbumViewControllerTest, AfterALongScrollTheCoversInViewAreFetchedFirst) {
  auto const queued = boost::make_shared<QueuedStash>();
  app->setAlbumArtStash(queued);
  playlist->groupings() = groupings(many(1000));
  controller->setBrowserPlaylist(playlist);
  ASSERT_NO_FATAL_FAILURE(waitForCells());
  std::set<std::string> const top = titlesInView();

  // Thirty notches down before any cover came, every cell on the way drawn.
  ASSERT_NO_FATAL_FAILURE(turnWheel(30));
  ASSERT_GT(view->verticalScrollBar()->value(), 10 * view->viewport()->height())
      << "a scroll over many screens";
  std::set<std::string> const inView = titlesInView();
  ASSERT_FALSE(inView.empty());
  // The first covers fetched are those in view; the cells scrolled past
  // come after them or not at all.
  std::set<std::string> fetched;
  for (std::size_t i = 0; i < inView.size(); ++i) fetched.insert(queued->fetchNext());
  EXPECT_EQ(fetched, inView);
  EXPECT_TRUE(waitFor([&] { return coversInViewShown(); }));

  // Back at the top, the cells drawn again ask again, and come first again.
  ASSERT_NO_FATAL_FAILURE(turnWheel(-30));
  ASSERT_EQ(view->verticalScrollBar()->value(), 0);
  ASSERT_EQ(titlesInView(), top);
  fetched.clear();
  for (std::size_t i = 0; i < top.size(); ++i) fetched.insert(queued->fetchNext());
  EXPECT_EQ(fetched, top);
  EXPECT_TRUE(waitFor([&] { return coversInViewShown(); }));
}

TEST_F(AlbumViewControllerTest, GoingAwayWhilePicturesAreMadeIsSafe) {
  stash->deliverAtOnce = true;
  playlist->groupings() = groupings(many(300));
  controller->setBrowserPlaylist(playlist);
  // The first drawing asks for every picture in view; the grid goes at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !stash->requests.empty(); }, kReloadWait));
  tester.reset();
  view.reset();
  controller.reset();
  QTest::qWait(200);
}

TEST(AlbumGridSpacingTest, FortyPointsBetweenCellsLessWhenOneCellBarelyFits) {
  struct Case {
    int viewport, cell, spacing;
  };
  Case const cases[] = {
      {1000, 100, 40}, {180, 100, 40}, {179, 100, 39}, {113, 100, 6},
      {100, 100, 0},   {60, 100, 0},   {250, 150, 40}, {170, 150, 10},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.viewport) + " " + std::to_string(c.cell));
    EXPECT_EQ(albumGridSpacing(c.viewport, c.cell), c.spacing);
  }
}

TEST_F(AlbumViewControllerTest, TheStripBesideTheSongsShowsWholeCells) {
  playlist->groupings() = groupings(many(30));
  controller->setBrowserPlaylist(playlist);
  // "AlbumCellSize" + 30 wide, as beside a chosen album's songs.
  // The list view lays its cells out again a tenth of a second after a
  // resize (later on a loaded machine): wait for whole cells.
  view->resize(130, 400);
  auto const wholeCells = [&] {
    QRect const cell = view->visualRect(controller->model()->index(0));
    return cell.left() >= 0 && cell.right() <= view->viewport()->width() &&
           !view->horizontalScrollBar()->isVisible();
  };
  EXPECT_TRUE(QTest::qWaitFor(wholeCells, kReloadWait));
  QRect const cell = view->visualRect(controller->model()->index(0));
  EXPECT_GE(cell.left(), 0);
  EXPECT_LE(cell.right(), view->viewport()->width());
  EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
  // Wide again: 40 points between cells.
  view->resize(500, 400);
  auto const spacing = [&] {
    return view->visualRect(controller->model()->index(1)).left() -
           view->visualRect(controller->model()->index(0)).right() - 1;
  };
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return spacing() == AlbumGridView::kCellSpacing; }, kReloadWait));
  QRect const first = view->visualRect(controller->model()->index(0));
  QRect const second = view->visualRect(controller->model()->index(1));
  EXPECT_EQ(second.left() - first.right() - 1, AlbumGridView::kCellSpacing);
}

TEST_F(AlbumViewControllerTest, AReloadKeepsTheCoversInViewWhileTheNewCellsMakeTheirs) {
  playlist->groupings() = groupings({"A", "B", "C"});
  controller->setBrowserPlaylist(playlist);
  ASSERT_TRUE(QTest::qWaitFor([&] { return stash->requests.size() == 3u; }, kReloadWait));
  for (auto const& request : stash->requests) request.promise->deliver(RecordingStash::cover(Qt::red));
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller->model()->item(1)->pictureIsCurrent(); },
                              kReloadWait));
  // A new list with one more grouping: the items are made anew and ask for
  // their art again, which has not come yet when the grid is drawn.
  bool shownAtReset = false;
  bool blankForTheNewGrouping = false;
  QObject::connect(controller->model(), &QAbstractItemModel::modelReset, controller.get(), [&] {
    AlbumBrowserModel* model = controller->model();
    shownAtReset = !model->item(1)->shownPicture().isNull();
    blankForTheNewGrouping = model->item(3)->shownPicture().isNull();
  });
  playlist->groupings() = groupings({"A", "B", "C", "D"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller->model()->rowCount() == 4; }, kReloadWait));
  EXPECT_TRUE(shownAtReset);
  EXPECT_TRUE(blankForTheNewGrouping);
  // What the reset queued has run; the art is still held back.
  ASSERT_TRUE(deliverQueued());
  EXPECT_FALSE(controller->model()->item(1)->shownPicture().isNull())
      << "drawn again before its art came back";
}

}  // namespace
}  // namespace Tulk
