// The rows around the song table's screen, laid out while the program is
// idle: which rows, in which order, and that what is laid out ahead is what
// a paint of those rows draws, however the values, widths or fonts changed
// in between.
#include "gui/table/rows_laid_out_ahead.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/table/song_columns.h"
#include "gui/table/song_table_model.h"
#include "gui/table/song_table_view.h"
#include "tests/gui/table/table_fixture.h"

namespace Tulk {
namespace {

TEST(RowsLaidOutAheadOrderTest, APageOnEachSideTheLastScrollsWayFirstNearestFirst) {
  struct Case {
    char const* name;
    RowsLaidOutAhead::Screen screen;
    bool down;
    bool behindShown;
    std::vector<int> rows;
  };
  Case const cases[] = {
      {"middle, going down", {10, 13, 40}, true, false, {14, 15, 16, 17, 9, 8, 7, 6}},
      {"middle, going up", {10, 13, 40}, false, false, {9, 8, 7, 6, 14, 15, 16, 17}},
      {"a page down from rows just shown", {10, 13, 40}, true, true, {14, 15, 16, 17}},
      {"a page up from rows just shown", {10, 13, 40}, false, true, {9, 8, 7, 6}},
      {"at the top", {0, 3, 40}, true, false, {4, 5, 6, 7}},
      {"near the top, going up", {2, 5, 40}, false, false, {1, 0, 6, 7, 8, 9}},
      {"at the end", {36, 39, 40}, true, false, {35, 34, 33, 32}},
      {"at the end, from rows just shown", {36, 39, 40}, true, true, {}},
      {"near the end", {34, 37, 40}, true, false, {38, 39, 33, 32, 31, 30}},
      {"every row on screen", {0, 39, 40}, true, false, {}},
      {"no rows", {-1, -1, 0}, true, false, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RowsLaidOutAhead::rowsAround(c.screen, c.down, c.behindShown), c.rows);
  }
}

class RowsLaidOutAheadViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = TableApp::install();
    list = listOf(numberedSongs(kSongs));
    model.setContent(list);
    window.setGeometry(100, 100, 1000, 320);
    // The pointer away from the tables: no cell is under it.
    QCursor::setPos(0, 0);
  }

  void TearDown() override { IApp::setInstance(nullptr); }

  // A table of the window's, across its top, showing the model.
  SongTableView* addTable(int top) {
    SongTableView* table = new SongTableView(&window);
    table->setSongModel(&model);
    table->setGeometry(0, top, 1000, 150);
    return table;
  }

  int pageRows(SongTableView* table) {
    return table->rowAt(table->viewport()->height() - 1) - table->rowAt(0) + 1;
  }

  // Every text cell of rows first..last in the columns on screen would
  // paint from a text laid out already.
  static bool laidOut(SongTableView* table, int first, int last) {
    for (int row = first; row <= last; ++row)
      for (int column = 0; column < table->model()->columnCount(); ++column) {
        if (table->isColumnHidden(column) ||
            table->columnViewportPosition(column) >= table->viewport()->width())
          continue;
        if (!table->isLaidOut(table->model()->index(row, column))) return false;
      }
    return true;
  }

  static bool settled(SongTableView* table) {
    return QTest::qWaitFor([table] { return !table->layingOutAhead(); });
  }

  static int const kSongs = 120;
  boost::shared_ptr<TableApp> app;
  boost::shared_ptr<SortedSongArray> list;
  SongTableModel model;
  QWidget window;
};

TEST_F(RowsLaidOutAheadViewTest, ThePagesAroundTheScreenAreLaidOutBeforeTheyShow) {
  SongTableView* table = addTable(0);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  table->scrollRowTo(50, 0);
  ASSERT_TRUE(settled(table));
  int const first = table->rowAt(0), page = pageRows(table);
  ASSERT_GT(page, 3);
  EXPECT_TRUE(laidOut(table, first + page, first + 2 * page - 1)) << "the page below";
  EXPECT_TRUE(laidOut(table, first - page, first - 1)) << "the page above";
  EXPECT_FALSE(laidOut(table, first + 3 * page, first + 3 * page)) << "only the pages around";

  // A value changed below the screen, and a column made narrower: the rows
  // are laid out again as they now paint.
  int const below = first + page + 1;
  ASSERT_TRUE(model.setData(model.index(below, songColumnIndex("title")),
                            QStringLiteral("A title written since"), Qt::EditRole));
  table->horizontalHeader()->resizeSection(songColumnIndex("album"), 60);
  ASSERT_TRUE(settled(table));
  EXPECT_TRUE(laidOut(table, first + page, first + 2 * page - 1));
  EXPECT_TRUE(laidOut(table, first - page, first - 1));
}

// One table scrolls a page at a time with idle time between pages, the
// other jumps to the same rows and is painted at once: both show the same.
// The played row, in bold, is among the rows laid out ahead.
TEST_F(RowsLaidOutAheadViewTest, RowsLaidOutAheadPaintAsRowsLaidOutOnDemand) {
  SongTableView* ahead = addTable(0);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  int const page = pageRows(ahead) - 1;
  model.setPlayedEntry(list->entryAt(2 * page + 2));
  for (int step = 1; step <= 2; ++step) {
    ASSERT_TRUE(settled(ahead));
    ahead->scrollRowTo(step * page, 0);
  }
  ASSERT_TRUE(laidOut(ahead, ahead->rowAt(0), ahead->rowAt(ahead->viewport()->height() - 1)))
      << "the page shown was laid out before it came";
  QImage const shown = ahead->viewport()->grab().toImage();

  // Painted straight away, before the event loop runs again.
  SongTableView* onDemand = addTable(160);
  onDemand->show();
  onDemand->scrollRowTo(2 * page, 0);
  ASSERT_EQ(onDemand->rowAt(0), ahead->rowAt(0));
  EXPECT_FALSE(laidOut(onDemand, onDemand->rowAt(0), onDemand->rowAt(0)));
  EXPECT_EQ(onDemand->viewport()->grab().toImage(), shown);
}

// A screen with the played row on it paints in two fonts, and keeps the
// texts of both laid out.
TEST_F(RowsLaidOutAheadViewTest, ThePlayedRowKeepsTheOtherRowsLaidOut) {
  SongTableView* table = addTable(0);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(settled(table));
  int const last = table->rowAt(table->viewport()->height() - 1);
  ASSERT_GT(last, 3);
  for (int played : {1, last - 1}) {
    SCOPED_TRACE("played row " + std::to_string(played));
    model.setPlayedEntry(list->entryAt(played));
    table->viewport()->grab();
    EXPECT_TRUE(laidOut(table, 0, last));
  }
}

}  // namespace
}  // namespace Tulk
