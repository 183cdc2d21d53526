// The song list controller against a recording view, without a window:
// what it tells the view, and the selection it gives back after a sort.
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "gui/table/i_song_table_view.h"
#include "gui/table/song_columns.h"
#include "gui/table/song_list_controller.h"
#include "gui/table/song_table_model.h"
#include "tests/gui/table/table_fixture.h"

namespace Tulk {
namespace {

// Stands in for the table widget: each setter keeps its last value in a public field, and the
// getters hand those fields back to the controller. A test can therefore play the user by writing
// the selection and then read what the controller answered. Scroll requests are appended instead
// of overwritten, so their number and order can be checked.
class RecordingTableView : public ISongTableView {
 public:
  void setController(SongListController*) override {}
  void setModel(SongTableModel* songs) override { model = songs; }
  void setRatingTheme(boost::shared_ptr<Gui::ITheme> const&) override {}
  std::vector<int> selectedRows() const override { return selected; }
  int currentRow() const override { return current; }
  void setSelection(std::vector<int> const& rows, int row) override {
    selected = rows;
    current = row;
  }
  void clearSelection() override { setSelection({}, -1); }
  void scrollToTop() override { scrolls.push_back("top"); }
  // Acts as a window of ten rows, each 19 high, starting at firstInView. With firstInView 0, row 2
  // lies at offset 38 and row 10 is out of view, which gives nullopt.
  std::optional<int> rowOffsetInView(int row) const override {
    if (row < firstInView || row >= firstInView + 10) return std::nullopt;
    return (row - firstInView) * 19;
  }
  // Written as "row@offset" to tell it apart from scrollRowIntoView, which records the bare row:
  // "2@0" against "2".
  void scrollRowTo(int row, int offset) override {
    scrolls.push_back(std::to_string(row) + "@" + std::to_string(offset));
  }
  void scrollRowIntoView(int row) override { scrolls.push_back(std::to_string(row)); }
  std::vector<bool> hiddenColumns() const override { return hidden; }
  void setHiddenColumns(std::vector<bool> const& columns) override { hidden = columns; }
  void setColumnMenu(std::vector<SongMenuItem> const& items) override { columnMenu = items; }
  void setSortIndicator(int column, bool ascending) override {
    sortColumn = column;
    sortAscending = ascending;
  }
  void setSongCount(QString const& text) override { count = text; }
  void showEmptyListMessage(QString const& text) override { emptyListMessage = text; }
  void hideEmptyListMessage() override { emptyListMessage.clear(); }
  QString searchText() const override { return search; }
  void setSearchText(QString const& text) override { search = text; }
  void checkSearchCategory(int) override {}

  SongTableModel* model = nullptr;
  std::vector<int> selected;
  int current = -1;
  int firstInView = 0;
  std::vector<std::string> scrolls;
  // One flag per column from the start, so the controller gets a vector of full length even before
  // it has set one.
  std::vector<bool> hidden = std::vector<bool>(songColumns().size(), false);
  std::vector<SongMenuItem> columnMenu;
  // Not a valid column index, so an expectation on it fails unless setSortIndicator was called.
  int sortColumn = -2;
  bool sortAscending = false;
  QString count;
  QString emptyListMessage;
  QString search;
};

TEST(SongListControllerViewTest, TheViewIsToldWhatToShowAndTheSelectionFollowsASort) {
  auto app = TableApp::install();
  TempSettings temp;
  RecordingTableView view;
  SongListController controller(app, temp.settings());
  controller.setView(&view);
  controller.start();
  // The order is chosen before there is a playlist; the indicator checked below must still name it
  // once the songs are shown.
  controller.sortByKey("title", true);
  auto list = listOf({tableSong("a", "Apple", "Zed"), tableSong("b", "Berry", "Yan"),
                      tableSong("c", "Cherry", "Xia")});
  app->setCurrentPlaylist(boost::make_shared<TablePlaylist>("lib", list), false);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.model->rowCount(), 3);
  EXPECT_EQ(view.count, QStringLiteral("3 songs"));
  EXPECT_TRUE(view.emptyListMessage.isEmpty());
  EXPECT_EQ(view.sortColumn, songColumnIndex("title"));
  EXPECT_FALSE(view.columnMenu.empty());

  // "Apple" is chosen in the first row; sorted by artist it is the last.
  view.setSelection({0}, 0);
  // The recording view reports nothing by itself when its selection is set, so the test has to
  // tell the controller.
  controller.selectionChanged();
  // Drops the scrolls made while the playlist was being shown, leaving just those caused by the
  // sort.
  view.scrolls.clear();
  // By artist the order is Xia, Yan, Zed, that is Cherry, Berry, Apple, so the chosen song moves
  // from row 0 to row 2. It was at offset 0 before, hence "2@0".
  controller.sortByKey("artist", true);
  EXPECT_EQ(view.selected, std::vector<int>{2});
  EXPECT_EQ(view.current, 2);
  EXPECT_EQ(view.scrolls, std::vector<std::string>{"2@0"});  // where it was seen
  EXPECT_EQ(view.sortColumn, songColumnIndex("artist"));

  // The menu offered for it is the list's, for its entry (none here).
  EXPECT_TRUE(controller.menuForRows({2}, songColumnIndex("title")).empty());
  IApp::setInstance(nullptr);
}

// Return plays the first chosen row; with none chosen, the row the
// keyboard is on (Tab into the table puts its focus frame on a row without
// choosing it).
TEST(SongListControllerViewTest, ReturnPlaysTheFirstChosenRowElseTheKeyboardsRow) {
  auto app = TableApp::install();
  TempSettings temp;
  RecordingTableView view;
  SongListController controller(app, temp.settings());
  controller.setView(&view);
  controller.start();
  controller.sortByKey("title", true);
  app->setCurrentPlaylist(boost::make_shared<TablePlaylist>("lib", listOf(numberedSongs(5))),
                          false);
  QCoreApplication::processEvents();
  // The cases below look up rows as far as 4, so the test stops here if the list is shorter.
  ASSERT_EQ(view.model->rowCount(), 5);
  struct Case {
    char const* name;
    std::vector<int> chosen;
    int current;
    int played;  // -1: nothing
  } const cases[] = {
      {"one row chosen", {3}, 3, 3},
      {"the keyboard elsewhere", {3}, 1, 3},
      {"several chosen: the first", {2, 4}, 4, 2},
      {"none chosen: the keyboard's row", {}, 0, 0},
      {"none chosen, the keyboard further down", {}, 4, 4},
      {"neither", {}, -1, -1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // No selectionChanged() follows, so a case passes only if playChosenRow() goes by what the
    // view reports at that moment.
    view.setSelection(c.chosen, c.current);
    // The player's record lasts across cases; without this a case would also see the songs of
    // those before it.
    app->recordingPlayer->played.clear();
    controller.playChosenRow();
    // The id is looked up by row in the model, so the expectation holds whatever order the title
    // sort gives. It is a single id: with rows 2 and 4 chosen, playing both would fail.
    std::vector<std::string> const expected =
        c.played < 0 ? std::vector<std::string>()
                     : std::vector<std::string>{view.model->entryAt(c.played).entryId()};
    EXPECT_EQ(app->recordingPlayer->played, expected);
  }
  IApp::setInstance(nullptr);
}

}  // namespace
}  // namespace Tulk
