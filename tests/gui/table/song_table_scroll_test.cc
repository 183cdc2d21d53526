// The song table's sideways scroll and the Tab key, on the real table in a
// table narrower than its columns.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "gui/table/search_field.h"
#include "gui/table/song_columns.h"
#include "gui/table/song_list_controller.h"
#include "gui/table/song_table_pane.h"
#include "gui/table/song_table_view.h"
#include "tests/gui/table/table_fixture.h"

namespace Tulk {
namespace {

// Each test gets a fresh window holding a search field, the table pane and a line edit, top to
// bottom, so Tab has a widget to land on past the table. The layout makes the window their parent
// and owner, which is why field, pane and after are plain pointers that must not be deleted here
// or used once window is reset.
class SongTableScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = TableApp::install();
    window = std::make_unique<QWidget>();
    QVBoxLayout* layout = new QVBoxLayout(window.get());
    field = new SearchField;
    pane = new SongTablePane;
    after = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(pane);
    layout->addWidget(after);
    pane->setSearchField(field);
    controller = std::make_unique<SongListController>(app, temp.settings());
    controller->setView(pane);
    controller->start();
    // Narrower than the columns: the table scrolls sideways.
    window->resize(500, 400);
  }

  // The controller goes before the window because it was handed the pane, which dies with the
  // window. The global application instance is cleared so that it does not carry over into the
  // next test.
  void TearDown() override {
    controller.reset();
    window.reset();
    IApp::setInstance(nullptr);
  }

  // The playlist id prefixes each song id, as in "lib0" and "radio0", so two playlists in one test
  // share no song ids.
  boost::shared_ptr<TablePlaylist> playlist(std::string const& id, int songs) {
    std::vector<boost::shared_ptr<FakeSong>> list;
    for (int i = 0; i < songs; ++i)
      list.push_back(tableSong(id + std::to_string(i), "Song " + std::to_string(i), "Ann"));
    return boost::make_shared<TablePlaylist>(id, listOf(list));
  }

  // Posted events are run before returning, so whatever the change put in the event queue is
  // handled when the test reads the table.
  void show(boost::shared_ptr<IPlaylist> const& shown) {
    app->setCurrentPlaylist(shown, false);
    QCoreApplication::processEvents();
  }

  SongTableView* table() { return pane->table(); }

  boost::shared_ptr<TableApp> app;
  TempSettings temp;
  std::unique_ptr<QWidget> window;
  SearchField* field;
  SongTablePane* pane;
  QLineEdit* after;
  std::unique_ptr<SongListController> controller;
};

TEST_F(SongTableScrollTest, AnotherListStartsAtItsLeftEdgeWhileASearchKeepsTheScroll) {
  auto radio = playlist("radio", 30);
  auto library = playlist("lib", 40);
  show(radio);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QScrollBar* const across = table()->horizontalScrollBar();
  ASSERT_GT(across->maximum(), 0) << "the columns are wider than the table";

  struct Case {
    char const* name;
    std::function<void()> change;
    bool backToLeft;
  };
  // The cases run in this order on one table and build on each other: from radio to lib, a search
  // within lib, then back to radio.
  Case const cases[] = {
      {"another list", [&] { show(library); }, true},
      {"a search in the same list", [&] {
         // Qt's line edits emit textEdited only for typing, not for setText, so the test emits it
         // itself.
         field->setText("Song 1");
         emit field->textEdited(field->text());
       }, false},
      {"the list shown before", [&] { show(radio); }, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // Scrolled right again for each case, since the one before may have left the bar at 0, where a
    // return to the left edge would prove nothing.
    across->setValue(across->maximum());
    int const scrolled = across->value();
    ASSERT_GT(scrolled, 0);
    c.change();
    EXPECT_EQ(across->value(), c.backToLeft ? 0 : scrolled);
  }
}

TEST_F(SongTableScrollTest, TabLeavesTheTableInsteadOfWalkingItsCells) {
  show(playlist("lib", 20));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // The window's own focus widget: the test needs no active window.
  table()->setFocus();
  ASSERT_EQ(window->focusWidget(), table());
  table()->selectRow(3);
  QModelIndex const current = table()->currentIndex();
  int const scroll = table()->horizontalScrollBar()->value();
  QTest::keyClick(table(), Qt::Key_Tab);
  EXPECT_EQ(window->focusWidget(), after);
  EXPECT_EQ(table()->currentIndex(), current) << "no cell was walked to";
  EXPECT_EQ(table()->horizontalScrollBar()->value(), scroll);
  // Shift+Tab reaches a Qt widget as Key_Backtab with the Shift modifier, not as Key_Tab.
  QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(window->focusWidget(), table());
  EXPECT_EQ(table()->currentIndex(), current);
}

TEST_F(SongTableScrollTest, TheBarScrollsTheRowsAndFollowsThem) {
  show(playlist("lib", 300));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QScrollBar* const down = table()->verticalScrollBar();
  ASSERT_GT(down->maximum(), 0);
  // rowAt takes a y position in the viewport, so 0 asks for the topmost visible row and height() -
  // 1, further down, for the lowest.
  int const first = table()->rowAt(0);
  down->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_GT(table()->rowAt(0), first) << "a page down on the bar";
  down->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(table()->rowAt(table()->viewport()->height() - 1), 299) << "to the end";
  table()->scrollToTop();
  EXPECT_EQ(down->value(), 0) << "the bar follows the rows";
}

TEST_F(SongTableScrollTest, AScrollHoversTheCellThatComesUnderTheRestingPointer) {
  show(playlist("lib", 300));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  PointerShield shield;
  table()->installEventFilter(&shield);
  table()->viewport()->installEventFilter(&shield);
  // sendEvent delivers before it returns, so the shield is open for this one event and closed
  // again for those of the display.
  auto send = [&](QEvent* event) {
    shield.open = true;
    QCoreApplication::sendEvent(table()->viewport(), event);
    shield.open = false;
  };
  int const title = songColumnIndex("title");
  QPoint const point = table()->visualRect(table()->model()->index(2, title)).center();
  QMouseEvent move(QEvent::MouseMove, point, table()->viewport()->mapToGlobal(point), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  send(&move);
  ASSERT_EQ(table()->hoverRow(), 2);

  // The pointer rests on the third row from the top, so with row 5 at the top it is over row 5 + 2
  // = 7. No mouse event accompanies the scroll.
  table()->scrollRowTo(5, 0);
  EXPECT_EQ(table()->hoverRow(), 7) << "the rows moved up under the pointer";
  EXPECT_EQ(table()->hoverColumn(), title);

  QEvent leave(QEvent::Leave);
  send(&leave);
  table()->scrollRowTo(20, 0);
  EXPECT_EQ(table()->hoverRow(), -1) << "the pointer left the rows";
  table()->removeEventFilter(&shield);
  table()->viewport()->removeEventFilter(&shield);
}

}  // namespace
}  // namespace Tulk
