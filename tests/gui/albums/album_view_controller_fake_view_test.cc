// The album browser's controller through a recording view, without a
// window: the cell and picture sizes it gives, the cell it selects for the
// core's grouping, what a selection in the view asks of the playlist, and
// what a reload keeps in view and selected.
#include "gui/albums/album_view_controller.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/contracts/settings_keys.h"
#include "gui/albums/album_browser_model.h"
#include "gui/albums/i_album_view.h"
#include "tests/gui/albums/album_doubles.h"
#include "tests/gui/event_loop_wait.h"
#include "tests/gui/temp_settings.h"
#include "tests/support/fake_app.h"

namespace Tulk {
namespace {

// Generous: a reload comes a second after the value, later on a loaded
// machine.
constexpr int kReloadWait = 10000;

// Keeps the selection the controller sets and records the rest; the test
// says which cells are in view and whether a press is being handled.
class RecordingAlbumView : public IAlbumView {
 public:
  void setController(AlbumViewController* given) override { controller = given; }
  std::vector<int> visibleRows() const override { return visible; }
  std::vector<int> selectedRows() const override { return selected; }
  void selectRow(int row) override {
    selected = {row};
    ++selections;
  }
  void scrollToRow(int row) override { scrolledTo.push_back(row); }
  bool isHandlingPress() const override { return handlingPress; }
  void setCellSize(int points) override { cellSize = points; }
  double pixelRatio() const override { return ratio; }

  AlbumViewController* controller = nullptr;
  std::vector<int> visible;
  std::vector<int> selected;
  int selections = 0;
  std::vector<int> scrolledTo;
  bool handlingPress = false;
  int cellSize = 0;
  double ratio = 1.0;
};

std::vector<std::string> numbered(int count, std::string const& prefix = "Album ") {
  std::vector<std::string> titles;
  for (int i = 0; i < count; ++i) titles.push_back(prefix + std::to_string(i));
  return titles;
}

class AlbumViewControllerViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }

  void SetUp() override {
    app = FakeApp::install();
    temp.settings().setIntegerForKey(kAlbumCellSizeKey, 100);
    playlist = boost::make_shared<GroupedStub>();
    controller.reset(new AlbumViewController(app, &temp.settings()));
  }

  std::vector<std::string> shownTitles() const {
    std::vector<std::string> titles;
    for (SongGrouping const& shown : controller->model()->groupings())
      titles.push_back(shown.title());
    return titles;
  }

  boost::shared_ptr<FakeApp> app;
  TempSettings temp;
  boost::shared_ptr<GroupedStub> playlist;
  RecordingAlbumView view;
  std::unique_ptr<AlbumViewController> controller;
};

TEST_F(AlbumViewControllerViewTest, CellsTakeTheStoredSizeAndPicturesTheViewsPixels) {
  view.ratio = 2.0;
  QSignalSpy arranged(controller.get(), &AlbumViewController::adjustCollectionRequested);
  controller->setView(&view);
  EXPECT_EQ(view.controller, controller.get());
  EXPECT_EQ(view.cellSize, 100);
  EXPECT_EQ(controller->model()->pictureDimension(), 200);
  EXPECT_EQ(arranged.count(), 1);
  temp.settings().setIntegerForKey(kAlbumCellSizeKey, 150);
  controller->setZoomValue();
  EXPECT_EQ(view.cellSize, 150);
  EXPECT_EQ(controller->model()->pictureDimension(), 300);
  EXPECT_EQ(arranged.count(), 2);
  // Nothing stored: cells of 100.
  temp.settings().setIntegerForKey(kAlbumCellSizeKey, 0);
  controller->setZoomValue();
  EXPECT_EQ(view.cellSize, 100);
}

TEST_F(AlbumViewControllerViewTest, TheCoresGroupingSelectsItsCellAndTheViewsSelectionGoesBack) {
  controller->setView(&view);
  playlist->groupings() = groupings({"A", "B", "C", "D"});
  controller->setBrowserPlaylist(playlist);
  ASSERT_EQ(shownTitles(), (std::vector<std::string>{"A", "B", "C", "D"}));
  // The core's grouping: its cell selected and scrolled to.
  playlist->selectedGrouping().signal(grouping("D"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.selected == std::vector<int>{3}; }, kReloadWait));
  EXPECT_EQ(view.scrolledTo, std::vector<int>{3});
  // The empty grouping and one that is not shown change nothing.
  playlist->selectedGrouping().signal(SongGrouping());
  playlist->selectedGrouping().signal(grouping("Elsewhere"));
  ASSERT_TRUE(deliverQueued());
  EXPECT_EQ(view.selections, 1);

  // A selection made with a key: the playlist is told, the songs are
  // searched and the area arranged at once.
  QSignalSpy searches(controller.get(), &AlbumViewController::searchRequested);
  QSignalSpy arranged(controller.get(), &AlbumViewController::adjustCollectionRequested);
  view.selected = {1};
  controller->selectionChanged();
  EXPECT_EQ(playlist->selections, (std::vector<std::string>{"B"}));
  EXPECT_EQ(searches.count(), 1);
  EXPECT_EQ(arranged.count(), 1);
  // Made with a click: arranged only once the double-click time has passed.
  view.selected = {2};
  view.handlingPress = true;
  controller->selectionChanged();
  EXPECT_EQ(playlist->selections, (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(arranged.count(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return arranged.count() == 2; }, kReloadWait));
}

// A reload a second after new groupings: further down, the grouping now at
// the middle of what was in view is scrolled to, and the selected cell's
// grouping is selected where it went; at the top nothing is scrolled to.
TEST_F(AlbumViewControllerViewTest, AReloadKeepsTheMiddleInViewAndTheSelectedGrouping) {
  controller->setView(&view);
  playlist->groupings() = groupings(numbered(10));
  controller->setBrowserPlaylist(playlist);
  view.visible = {4, 5, 6, 7};
  view.selected = {5};  // "Album 5"
  std::vector<std::string> titles = numbered(10);
  titles.insert(titles.begin(), {"Aaa", "Aab"});
  QSignalSpy resets(controller->model(), &QAbstractItemModel::modelReset);
  playlist->groupings() = groupings(titles);
  ASSERT_TRUE(QTest::qWaitFor([&] { return resets.count() == 1; }, kReloadWait));
  EXPECT_EQ(shownTitles(), titles);
  EXPECT_EQ(view.scrolledTo, std::vector<int>{5});  // the middle row, (4 + 7) / 2
  EXPECT_EQ(view.selected, std::vector<int>{7});    // "Album 5" moved down by two
  // Restoring the selection tells the playlist nothing.
  EXPECT_TRUE(playlist->selections.empty());

  view.scrolledTo.clear();
  view.visible = {0, 1, 2, 3};
  titles.insert(titles.begin(), "Aa");
  playlist->groupings() = groupings(titles);
  ASSERT_TRUE(QTest::qWaitFor([&] { return resets.count() == 2; }, kReloadWait));
  EXPECT_TRUE(view.scrolledTo.empty());
  EXPECT_EQ(view.selected, std::vector<int>{8});
}

}  // namespace
}  // namespace Tulk
