// The sidebar's controller through a recording view, without a window:
// which row it selects and scrolls to as the current playlist and the
// categories change, what a click on the selected row tells the view, when
// a rename opens, and what a confirmation opens over.
#include "gui/sidebar/playlist_manager.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "gui/sidebar/i_sidebar_view.h"
#include "gui/sidebar/sidebar_model.h"
#include "tests/gui/sidebar/playlist_manager_fixture.h"

namespace Tulk {
namespace {

// Keeps the selection the controller sets and records the rest.
class RecordingSidebarView : public ISidebarView {
 public:
  void setController(PlaylistManager* given) override { controller = given; }
  int selectedRow() const override { return selected; }
  void selectRow(int row) override { selected = row; }
  void scrollToRow(int row) override { scrolledTo = row; }
  void editRow(int row) override { edited.push_back(row); }
  QWidget* dialogParent() override { return &window; }

  PlaylistManager* controller = nullptr;
  int selected = -1;
  int scrolledTo = -1;
  std::vector<int> edited;
  QWidget window;
};

class PlaylistManagerViewTest : public PlaylistManagerFixture {
 protected:
  void SetUp() override {
    makeManager();
    manager->setView(&view);
    app->setCurrentPlaylist(all[1], false);
    manager->setupCategories();
    settle();
  }
  // The controller goes before the view it holds.
  void TearDown() override { manager.reset(); }

  // Rows: 0 "ALL", 1 A, 2 B, 3 spacer, 4 "AUTO PLAYLISTS", 5 C.
  RecordingSidebarView view;
};

TEST_F(PlaylistManagerViewTest, TheViewShowsTheCurrentPlaylistsRowWhereverItMoves) {
  EXPECT_EQ(view.controller, manager.get());
  EXPECT_EQ(view.selected, 2);
  EXPECT_EQ(view.scrolledTo, 2);
  app->setCurrentPlaylist(autos[0], false);
  settle();
  EXPECT_EQ(view.selected, 5);
  EXPECT_EQ(view.scrolledTo, 5);
  // A playlist without a row tells the view nothing.
  app->setCurrentPlaylist(stubPlaylist("elsewhere"), false);
  settle();
  EXPECT_EQ(view.selected, 5);
  // A new row above C: C's row is selected where it went.
  session->setCategories({category("All", {stubPlaylist("n", "N"), all[0], all[1]}),
                          category("Auto Playlists", autos)});
  session->fireCategoriesChanged();
  settle();
  EXPECT_EQ(view.selected, 6);
  // C's category goes: row 1, and the current playlist is not asked to change.
  std::size_t const calls = app->calls().size();
  session->setCategories({category("All", all)});
  session->fireCategoriesChanged();
  settle();
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(app->calls().size(), calls);
  EXPECT_TRUE(view.edited.empty());
}

// A click on the selected row, by the time since the press that asked for
// it: nothing, back to the whole album grid, or the rename of a renamable
// playlist; a press elsewhere asks the application object and leaves the
// view alone until the answer comes back.
TEST_F(PlaylistManagerViewTest, AClickOnTheSelectedRowRenamesOrGoesBackToTheGrid) {
  struct Case {
    double seconds;
    bool renamable;
    bool renames;
    bool backToGrid;
  } const cases[] = {
      {0.05, true, false, false},
      {0.3, true, false, true},
      {0.6, true, true, false},
      {0.6, false, false, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + (c.renamable ? " renamable" : ""));
    all[0]->renamable = c.renamable;
    view.edited.clear();
    all[0]->groupingsSet.clear();
    QSignalSpy backToGrid(manager.get(), &PlaylistManager::adjustCollectionRequested);
    app->setCurrentPlaylist(all[1], false);
    settle();
    manager->shouldSelectRow(1);
    EXPECT_EQ(app->calls().back(), "setCurrentPlaylist a noplay");
    EXPECT_EQ(view.selected, 2);
    settle();
    ASSERT_EQ(view.selected, 1);
    now += c.seconds;
    manager->singleClick(1);
    settle();
    EXPECT_EQ(view.edited, c.renames ? std::vector<int>{1} : std::vector<int>());
    EXPECT_EQ(backToGrid.count(), c.backToGrid ? 1 : 0);
    EXPECT_EQ(all[0]->groupingsSet.size(), c.backToGrid ? 1u : 0u);
  }
}

TEST_F(PlaylistManagerViewTest, ARenameAskedBeforeItsRowExistsOpensOnceTheRowHasSlidIn) {
  P const made = stubPlaylist("new", "Untitled");
  made->renamable = true;
  manager->startEditing(made);
  settle();
  EXPECT_TRUE(view.edited.empty());
  session->setCategories({category("All", {all[0], all[1], made}), category("Auto Playlists", autos)});
  QElapsedTimer sinceChange;
  sinceChange.start();
  session->fireCategoriesChanged();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.edited.empty(); }, 20000));
  EXPECT_GE(sinceChange.elapsed(), 290);
  EXPECT_EQ(view.edited, std::vector<int>{3});
  // A playlist the sidebar already shows opens at once.
  view.edited.clear();
  all[0]->renamable = true;
  manager->startEditing(all[0]);
  EXPECT_EQ(view.edited, std::vector<int>{1});
}

TEST_F(PlaylistManagerViewTest, AConfirmationOpensOverTheView) {
  auto risky = boost::make_shared<RecordingPlaylistIntent>("Delete", true, "Delete B?");
  all[1]->playlistIntents = {risky};
  std::unique_ptr<QMenu> menu(manager->menuForRow(2, &view.window));
  ASSERT_NE(menu, nullptr);
  menu->actions()[0]->trigger();
  EXPECT_EQ(confirmedOver, std::vector<QWidget*>{&view.window});
  EXPECT_EQ(risky->applied, 1);
}

}  // namespace
}  // namespace Tulk
