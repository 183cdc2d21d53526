/*
 * Drives a song list controller joined to a table pane, a search field, temporary settings and a
 * recording player, partly through synthetic mouse and key events and partly through direct calls.
 * The fixture builds these parts anew for a test, and a test then starts the controller, shows a
 * playlist and acts on it. Results are read back from the model's rows, the count label, the
 * stored settings, the selection and the lists of what the player and the playlist were asked to
 * do. Some updates are expected at once and others only after the event loop has run, so the place
 * of processEvents and waitFor between an action and its check matters.
 */
#include "gui/table/song_list_controller.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "gui/common/song_mime.h"
#include "gui/look/theme_manager.h"
#include "gui/look/themed_geometry.h"
#include "gui/look/themed_header_view.h"
#include "gui/table/big_message_view.h"
#include "gui/table/search_field.h"
#include "gui/table/song_columns.h"
#include "gui/table/song_table_model.h"
#include "gui/table/song_table_pane.h"
#include "gui/table/song_table_view.h"
#include "gui/table/sort_descriptors.h"
#include "core/model/i_song_intent.h"
#include "core/model/sorted_song_array.h"
#include "tests/gui/table/table_fixture.h"

namespace Tulk {
namespace {

// An action that records the entries it was applied to.
class RecordingIntent : public ISongIntent {
 public:
  explicit RecordingIntent(std::string const& name) : _name(name) {}
  std::string name() const override { return _name; }
  // Ids are appended over all calls, so a second application shows as further ids, in the order
  // the entries were handed over. A test can thus tell one run on one song from two runs.
  void applyToEntries(std::vector<SongEntry> const& entries) override {
    for (SongEntry const& entry : entries) applied.push_back(entry.entryId());
  }
  std::vector<std::string> applied;

 private:
  std::string const _name;
};

// A list with an empty-list text, columns of its own to hide and one
// action offered on any selection.
class ShownList : public SortedSongArray {
 public:
  std::string placeholderText() const override { return emptyListText; }
  std::vector<std::string> hiddenColumns() const override { return hidden; }
  bool keepsOwnOrder() const override { return ownOrder; }
  // Hands out the same action object whatever the selection is, so a test can trigger the menu
  // item and then read the ids from the list's remove member.
  std::vector<boost::shared_ptr<ISongIntent>> songIntents(std::vector<SongEntry> const&,
                                                          std::string const&) const override {
    return {remove};
  }
  // These plain members are read when the overriding methods are called. Tests fill them in before
  // the list is shown, so that the first display already sees them.
  std::string emptyListText;
  bool ownOrder = false;
  std::vector<std::string> hidden;
  boost::shared_ptr<RecordingIntent> remove =
      boost::make_shared<RecordingIntent>("Remove from Library");
};

// Gives each entry its song's id as entry id, which lets tests find rows and check played or
// removed entries by the ids they passed to tableSong. The songs go in with one addEntries call,
// and an empty vector gives an empty list.
boost::shared_ptr<ShownList> shownList(std::vector<boost::shared_ptr<FakeSong>> const& songs) {
  auto list = boost::make_shared<ShownList>();
  std::vector<SongEntry> entries;
  for (auto const& song : songs) entries.emplace_back(song, song->id());
  list->addEntries(entries);
  return list;
}

class SongListControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The app is installed before any widget or the controller is made and is taken down after
    // them, so it is there for the whole of their lives.
    app = TableApp::install();
    pane = std::make_unique<SongTablePane>();
    field = std::make_unique<SearchField>();
    // Wide enough for every column: clicks need no scrolling.
    pane->resize(1700, 500);
    pane->setSearchField(field.get());
    controller = std::make_unique<SongListController>(app, temp.settings());
    // The controller has its view here but is not started. A test calls start() itself, which
    // leaves room to attach a model tester first or to look at the table before any playlist is
    // shown.
    controller->setView(pane.get());
  }

  void TearDown() override {
    // The order matters: the controller was given the pane as a raw pointer, and the pane the
    // field, so each user goes before what it points to. The app instance is cleared last, when no
    // widget or controller is left to ask for it.
    controller.reset();
    pane.reset();
    field.reset();
    IApp::setInstance(nullptr);
  }

  boost::shared_ptr<TablePlaylist> playlist(std::string const& id,
                                            boost::shared_ptr<SortedSongArray> const& list) {
    return boost::make_shared<TablePlaylist>(id, list);
  }

  // Switches the playlist and then handles the waiting events, so that checks after show() see the
  // table with any queued update already done. Code that wants the state before those events has
  // to call setCurrentPlaylist itself.
  void show(boost::shared_ptr<IPlaylist> const& shown) {
    app->setCurrentPlaylist(shown, false);
    QCoreApplication::processEvents();
  }

  // 200 songs in a table narrower than its columns, with the keyboard.
  void showNarrowTableOfManySongs() {
    // Starts the controller itself, so a caller must not do so again. The songs have the ids 0 to
    // 199 and one shared title and artist; the pane shrinks from 1700 to 500 pixels so that the
    // columns no longer fit.
    controller->start();
    std::vector<boost::shared_ptr<FakeSong>> many;
    for (int i = 0; i < 200; ++i) many.push_back(tableSong(std::to_string(i), "Song", "Ann"));
    show(playlist("lib", listOf(many)));
    pane->resize(500, 300);
    pane->show();
    // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore look
    // at HasFatalFailure() and return, or they would go on with a window that is not on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    table()->setFocus();
  }

  // The user types text into the search field.
  void type(QString const& text) {
    // The text is set before the signal is sent by hand, so a listener that reads the field finds
    // the new text. No events are processed here: tests that check right after type() expect the
    // search to take effect within the signal.
    field->setText(text);
    emit field->textEdited(text);
  }

  // Reads the title column through the model from the first row to the last, so one comparison
  // checks both which songs the search left and the order they are sorted in. Nothing needs to be
  // painted for it.
  std::vector<std::string> titles() {
    std::vector<std::string> shown;
    SongTableModel* model = controller->model();
    for (int row = 0; row < model->rowCount(); ++row)
      shown.push_back(model->data(model->index(row, songColumnIndex("title"))).toString().toStdString());
    return shown;
  }

  SongTableView* table() { return pane->table(); }

  // A real double click: a click, then the double-click event (QTest's own
  // double click sends the second alone).
  void doubleClick(QPoint const& point) {
    // All three steps go to the viewport, where the table takes its mouse input, at the same
    // point. The last release leaves no button held for the clicks that follow.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(table()->viewport(), Qt::LeftButton, {}, point);
  }

  // Members are destroyed in reverse order, so the controller goes before the pane, the field and
  // the settings it was given. Keep it declared last.
  boost::shared_ptr<TableApp> app;
  TempSettings temp;
  std::unique_ptr<SongTablePane> pane;
  std::unique_ptr<SearchField> field;
  std::unique_ptr<SongListController> controller;
};

// The colour words are spread so that the field searched changes the result. In all fields "red"
// finds Red Song by its title and Green Song by its album; in the album alone it finds only Green
// Song, and in the artist nothing. By title the order is Blue, Green, Red.
std::vector<boost::shared_ptr<FakeSong>> library() {
  return {tableSong("1", "Red Song", "Ann", "Blue Album"),
          tableSong("2", "Blue Song", "Bob", "Green Album"),
          tableSong("3", "Green Song", "Cid", "Red Album")};
}

TEST_F(SongListControllerTest, ShowsTheCurrentPlaylistUnderTheModelTester) {
  // Attached before the first playlist is shown, so the tester follows the model from no rows to
  // three and back to none. In Fatal mode the first broken model rule ends the run instead of
  // being logged.
  QAbstractItemModelTester tester(controller->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  controller->start();
  auto list = listOf(library());
  show(playlist("lib", list));
  EXPECT_EQ(controller->model()->content(), list);
  EXPECT_EQ(controller->model()->rowCount(), 3);
  EXPECT_EQ(pane->countLabel()->text(), QStringLiteral("3 songs"));
  show(playlist("empty", listOf({})));
  EXPECT_EQ(controller->model()->rowCount(), 0);
  // The label uses the singular for none as well as for one: "0 song", "1 song", "3 songs".
  EXPECT_EQ(pane->countLabel()->text(), QStringLiteral("0 song"));
}

// Whichever column the user sorts by and whichever columns they show, the
// header's bold title shows whole beside the sort arrow at the width the
// column starts with.
TEST_F(SongListControllerTest, EveryColumnStartsWideEnoughForItsTitleBesideTheSortArrow) {
  // The cast gives null if the table has some other header class, and the assertion then stops the
  // test before titleFont() is called through it.
  ThemedHeaderView* const header = qobject_cast<ThemedHeaderView*>(table()->horizontalHeader());
  ASSERT_NE(header, nullptr);
  QFontMetricsF const metrics(header->titleFont());
  ASSERT_GT(header->count(), 0);
  for (int section = 0; section < header->count(); ++section) {
    // A hidden section reports a size of 0, so each one is shown before it is measured; otherwise
    // columns hidden at the start would fail whatever width they are to open with.
    header->showSection(section);
    QString const title = controller->model()->headerData(section, Qt::Horizontal).toString();
    QRectF const frame(0, 0, header->sectionSize(section), header->height());
    // The width compared is what is left of the section once the arrow has its place, not the
    // whole section. It has to hold the title measured in the header's own title font.
    EXPECT_GE(ThemedGeometry::headerTitleRectBesideArrow(frame, title).width(),
              metrics.horizontalAdvance(title))
        << title.toStdString() << " in a column " << header->sectionSize(section) << " wide";
  }
}

TEST_F(SongListControllerTest, TheCategoryNarrowsAndWidensAtOnce) {
  controller->start();
  controller->sortByKey("title", true);
  show(playlist("lib", listOf(library())));
  // The menu's actions are picked by position: 0 is all fields, 1 the artist, 2 the album and 3
  // the title. "RED" finds "Red Album" in spite of its case. Later triggers do not type again, so
  // they show that a new category applies to the text already there.
  field->categoryMenu()->actions()[2]->trigger();  // album
  type(QStringLiteral("RED"));
  EXPECT_EQ(titles(), std::vector<std::string>{"Green Song"});
  EXPECT_EQ(pane->countLabel()->text(), QStringLiteral("1 song"));
  field->categoryMenu()->actions()[0]->trigger();  // all fields, text kept
  EXPECT_EQ(titles(), (std::vector<std::string>{"Green Song", "Red Song"}));
  field->categoryMenu()->actions()[1]->trigger();  // artist
  EXPECT_TRUE(titles().empty());
}


// Typed one after another: the table and the count always agree, also once
// the list's change notice has come; a text of spaces only hides nothing.
TEST_F(SongListControllerTest, TheTableAndTheCountFollowEveryText) {
  controller->start();
  controller->sortByKey("title", true);
  show(playlist("lib", listOf(library())));
  std::vector<std::string> const all = {"Blue Song", "Green Song", "Red Song"};
  struct Case {
    char const* text;
    std::vector<std::string> shown;
  } const cases[] = {
      {"red", {"Green Song", "Red Song"}},
      {" ", all},
      {"   ", all},
      {"bob", {"Blue Song"}},
      {" red ", {"Green Song", "Red Song"}},
      {"  ", all},
      {"", all},
  };
  // The texts build on each other in one playlist. Blanks after "red" must bring back all three
  // songs, so the case checks that the table widens again and not only that it narrows; " red "
  // must find the same two songs as "red".
  for (Case const& c : cases) {
    type(QString::fromUtf8(c.text));
    // The first pass checks the state straight after typing, the second after the waiting events
    // have been handled. A late notice that undid or doubled the search would show in the second
    // pass only.
    for (int delivered = 0; delivered < 2; ++delivered) {
      EXPECT_EQ(titles(), c.shown) << "'" << c.text << "' " << delivered;
      // This formula fits results of one or more songs. For an empty result the label reads "0
      // song", so a case that finds nothing would need its expected text written out.
      EXPECT_EQ(pane->countLabel()->text().toStdString(),
                std::to_string(c.shown.size()) + (c.shown.size() == 1 ? " song" : " songs"))
          << "'" << c.text << "' " << delivered;
      QCoreApplication::processEvents();
    }
  }
}
TEST_F(SongListControllerTest, EachPlaylistKeepsItsSearch) {
  controller->start();
  controller->sortByKey("title", true);
  auto first = playlist("first", listOf(library()));
  auto second = playlist("second", listOf(library()));
  show(first);
  // The category is chosen through the menu before the text is typed. That is what later lets the
  // check mark go to 0 for the second playlist and back to 3 for the first.
  field->categoryMenu()->actions()[3]->trigger();  // title
  type(QStringLiteral("blue"));
  EXPECT_EQ(titles(), std::vector<std::string>{"Blue Song"});

  show(second);
  EXPECT_EQ(field->text(), QString());
  EXPECT_EQ(field->checkedCategory(), 0);
  EXPECT_EQ(titles().size(), 3u);

  show(first);
  EXPECT_EQ(field->text(), QStringLiteral("blue"));
  EXPECT_EQ(field->checkedCategory(), 3);
  EXPECT_EQ(titles(), std::vector<std::string>{"Blue Song"});
  // The search lives in the playlist's own filter predicate, made of the field's key and the text.
  // That is where the text and the category come from when the first playlist is shown again.
  EXPECT_EQ(first->filterPredicate().fingerPrint(), "CONTAINS/title/blue");
}

TEST_F(SongListControllerTest, BeforeTheMenuIsUsedTheCheckMarkStays) {
  controller->start();
  auto filtered = playlist("f", listOf(library()));
  filtered->setFilterPredicate(SongPredicate(std::string("genre"), std::string("rock")));
  // The mark is set directly and no menu action is triggered in this test. Showing a playlist
  // filtered by genre then fills in the text "rock" but leaves the mark where it was.
  field->checkCategory(0);
  show(filtered);
  EXPECT_EQ(field->text(), QStringLiteral("rock"));
  EXPECT_EQ(field->checkedCategory(), 0);
}

TEST_F(SongListControllerTest, SearchesScrollToTheTopAndTellOfThemselves) {
  controller->start();
  std::vector<boost::shared_ptr<FakeSong>> many;
  for (int i = 0; i < 400; ++i) many.push_back(tableSong(std::to_string(i), "Song", "Ann"));
  show(playlist("lib", listOf(many)));
  pane->show();
  table()->verticalScrollBar()->setValue(table()->verticalScrollBar()->maximum());
  // Without this the check for 0 below would pass on a table that never scrolled.
  ASSERT_GT(table()->verticalScrollBar()->value(), 0);
  QSignalSpy searched(controller.get(), &SongListController::searched);
  // "son" is part of the title "Song" that all 400 songs share, so the search hides none of them.
  // The bar's return to 0 is thus due to the search itself and not to a list grown too short to
  // scroll.
  type(QStringLiteral("son"));
  EXPECT_EQ(table()->verticalScrollBar()->value(), 0);
  EXPECT_EQ(searched.count(), 1);
}

// Home and End go to the first and the last song, not to the first and
// the last column, in a table narrower than its columns.
TEST_F(SongListControllerTest, HomeAndEndGoToTheFirstAndTheLastSong) {
  showNarrowTableOfManySongs();
  if (HasFatalFailure()) return;
  table()->selectRow(5);
  // Remembered so that the loop can check that the keys change the row alone. Starting from row 5,
  // neither the first nor the last, means that both keys have to move.
  int const column = table()->currentIndex().column();
  QScrollBar* const across = table()->horizontalScrollBar();
  QScrollBar* const down = table()->verticalScrollBar();
  ASSERT_GT(across->maximum(), 0) << "the columns are wider than the table";
  struct Step {
    Qt::Key key;
    int row;
    bool atBottom;
  };
  // End comes first, from row 5 to row 199, and Home then goes all the way back to row 0. In the
  // other order the vertical bar would hardly have to move for Home.
  Step const steps[] = {{Qt::Key_End, 199, true}, {Qt::Key_Home, 0, false}};
  for (Step const& step : steps) {
    SCOPED_TRACE(step.row);
    QTest::keyClick(table(), step.key);
    EXPECT_EQ(table()->currentIndex().row(), step.row);
    EXPECT_EQ(table()->currentIndex().column(), column);
    EXPECT_EQ(table()->selectedRowsInOrder(), std::vector<int>{step.row});
    EXPECT_EQ(down->value(), step.atBottom ? down->maximum() : 0);
    EXPECT_EQ(across->value(), 0) << "the columns stay";
  }
}

// A column hidden under the current cell leaves the keys working: they go
// on from the same song.
TEST_F(SongListControllerTest, TheKeysMoveOnAfterTheCurrentCellsColumnIsHidden) {
  showNarrowTableOfManySongs();
  if (HasFatalFailure()) return;
  QHeaderView* const header = table()->horizontalHeader();
  int column = -1;
  // Looks from the right for the last column that is shown, in the order on screen, which can
  // differ from the model's. The first position is left out, so hiding the column found still
  // leaves others to move to; -1 means none was found.
  for (int visual = header->count() - 1; visual > 0 && column < 0; --visual)
    if (!header->isSectionHidden(header->logicalIndex(visual))) column = header->logicalIndex(visual);
  ASSERT_GE(column, 0);
  struct Case {
    Qt::Key key;
    // The rows the current song may end on, from row 100.
    int least;
    int most;
  };
  // The arrows have exact targets. How far a page goes depends on the rows that fit, so the page
  // keys get a range: from row 100 they must move at least two rows and may stop at the table's
  // end.
  Case const cases[] = {
      {Qt::Key_Down, 101, 101},
      {Qt::Key_Up, 99, 99},
      {Qt::Key_PageDown, 102, 199},
      {Qt::Key_PageUp, 0, 98},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.key);
    // The round before left the column hidden, so it is shown again first. Then row 100 is made
    // both current and the only selected row, and the column is hidden under it.
    table()->setColumnHidden(column, false);
    table()->selectionModel()->setCurrentIndex(
        table()->model()->index(100, column),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table()->setColumnHidden(column, true);
    QTest::keyClick(table(), c.key);
    int const row = table()->currentIndex().row();
    EXPECT_GE(row, c.least);
    EXPECT_LE(row, c.most);
    EXPECT_EQ(table()->selectedRowsInOrder(), std::vector<int>{row});
    // Being on the right row is not enough: the current cell must also have moved to a column that
    // can be seen, so that the next key has a visible cell to start from.
    EXPECT_FALSE(table()->isColumnHidden(table()->currentIndex().column()));
  }
  table()->setColumnHidden(column, false);
}

TEST_F(SongListControllerTest, AnEmptyListShowsItsMessage) {
  controller->start();
  pane->show();
  // The message text is set before the list is shown and the list has no entries, the two things
  // this test needs for the message to appear.
  auto empty = shownList({});
  empty->emptyListText = "Start typing in the search field...";
  show(playlist("search", empty));
  EXPECT_TRUE(pane->bigMessage()->isVisible());
  EXPECT_EQ(pane->bigMessage()->text(), QString::fromStdString(empty->emptyListText));
  // In the theme's big-text colour, not a palette's.
  EXPECT_EQ(pane->bigMessage()->color(), ThemeManager::sharedManager().bigTextColor());
  EXPECT_EQ(pane->bigMessage()->width(), table()->width());
  pane->resize(1200, 400);
  QCoreApplication::processEvents();
  // Checked a second time after a resize, because a message sized only when it is first shown
  // would keep the old width.
  EXPECT_EQ(pane->bigMessage()->width(), table()->width());

  // The entry is added to the list, not to the table, so the message goes only once the list's
  // change has reached the pane. That may take some turns of the event loop, hence the wait.
  empty->addEntries({SongEntry(tableSong("a", "A", "B"), "a")});
  ASSERT_TRUE(waitFor([&] { return !pane->bigMessage()->isVisible(); }));
  EXPECT_EQ(pane->countLabel()->text(), QStringLiteral("1 song"));
}

TEST_F(SongListControllerTest, HeaderClicksStoreTheCoresOrder) {
  controller->start();
  auto list = listOf(library());
  show(playlist("lib", list));
  QHeaderView* header = table()->horizontalHeader();
  // Reads the settings afresh at each call, so each check sees what the latest header click stored
  // and not a copy from before.
  auto stored = [&] { return pairsFromSettingsValue(temp.settings().valueForKey(kSortDescriptorsKey)); };

  controller->sortByKey("title", false);
  // A column other than the one sorted by starts ascending, even though the title was sorted
  // descending. By album the order is Blue, Green, Red Album, which gives the titles Red Song,
  // Blue Song, Green Song.
  controller->headerClicked(songColumnIndex("album"));
  EXPECT_EQ(stored(), SortedSongArray::sortDescriptorsForKey("album", true));
  EXPECT_EQ(list->sortDescriptors(), stored());
  EXPECT_EQ(header->sortIndicatorSection(), songColumnIndex("album"));
  EXPECT_EQ(titles(), (std::vector<std::string>{"Red Song", "Blue Song", "Green Song"}));

  controller->headerClicked(songColumnIndex("album"));  // the same header turns round
  EXPECT_EQ(stored(), SortedSongArray::sortDescriptorsForKey("album", false));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Green Song", "Blue Song", "Red Song"}));

  // A column that cannot be sorted by must change neither the stored order nor the arrow: both
  // stay with the album, descending, from the click before.
  controller->headerClicked(songColumnIndex("currentInstant"));  // cannot sort
  EXPECT_EQ(stored(), SortedSongArray::sortDescriptorsForKey("album", false));
  EXPECT_EQ(header->sortIndicatorSection(), songColumnIndex("album"));
}

TEST_F(SongListControllerTest, AFirstRunSortsByPosition) {
  controller->start();
  SortDescriptors const order = controller->storedSortOrder();
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), std::make_pair(std::string("position"), true));
  EXPECT_TRUE(temp.settings().boolForKey("EverUsedVersionWithPositionBasedOrder"));
  controller->sortByKey("year", true);
  // Declared before the two further controllers, so it is destroyed after them; both are given a
  // pointer to it.
  SongTablePane otherPane;
  // A second controller on the same settings stands for the next run. It has to take up the stored
  // "year" and not put the position order of a first run in its place.
  SongListController again(app, temp.settings());
  again.setView(&otherPane);
  again.start();
  EXPECT_EQ(again.storedSortOrder().front().first, "year");

  // One stored descriptor is expanded as a header click would expand it.
  Json::Value single(Json::arrayValue);
  // Builds [["position", true]]: an array of pairs, each a column key and whether it is ascending.
  // The expected result is the full list of descriptors that sortDescriptorsForKey gives for that
  // key.
  single.append(Json::Value(Json::arrayValue));
  single[0].append("position");
  single[0].append(true);
  temp.settings().setValue(kSortDescriptorsKey, single);
  SongListController third(app, temp.settings());
  third.setView(&otherPane);
  third.start();
  EXPECT_EQ(third.storedSortOrder(), SortedSongArray::sortDescriptorsForKey("position", true));
}

TEST_F(SongListControllerTest, ColumnsTheListHidesAreNeitherShownNorOffered) {
  controller->start();
  auto radio = shownList(library());
  // Columns can be hidden from two sides: by the list shown, as here, and by the user through the
  // header's menu. The test mixes both to see that they are kept apart.
  radio->hidden = {"playCount", "album"};
  show(playlist("radio", radio));
  int const album = songColumnIndex("album");
  EXPECT_TRUE(table()->isColumnHidden(album));
  ASSERT_TRUE(table()->columnMenu());
  for (QAction* item : table()->columnMenu()->actions()) {
    EXPECT_NE(item->text(), QStringLiteral("Album"));
    EXPECT_NE(item->text(), QStringLiteral("#"));
  }
  // The user hides "Genre" through the menu.
  for (QAction* item : table()->columnMenu()->actions())
    if (item->text() == QStringLiteral("Genre")) item->trigger();
  EXPECT_TRUE(table()->isColumnHidden(songColumnIndex("genre")));

  show(playlist("lib", listOf(library())));
  EXPECT_FALSE(table()->isColumnHidden(album));
  EXPECT_TRUE(table()->isColumnHidden(songColumnIndex("genre")));
  // Only the user's own choice is stored. The album and the play count, hidden by the radio list,
  // must not get into the setting, or they would stay hidden in the library too.
  Json::Value hidden(Json::arrayValue);
  hidden.append("genre");
  EXPECT_EQ(temp.settings().valueForKey("HiddenColumns"), hidden);
}

TEST_F(SongListControllerTest, CopyPutsArtistAndTitleOnTheClipboard) {
  controller->start();
  controller->sortByKey("title", true);
  auto songs = library();
  songs.push_back(tableSong("4", "Alone", ""));
  show(playlist("lib", listOf(songs)));
  // Sorted by title the rows are Alone, Blue Song, Green Song, Red Song. The song in row 0 has no
  // artist, so its line is the title alone, without the " - " that joins the two.
  table()->selectRow(0);  // "Alone"
  controller->copySelectionToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Alone"));
  table()->selectRow(1);
  emit table()->copyRequested();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Bob - Blue Song"));

  // Several rows, chosen out of order with the keyboard: one line each, in
  // the table's order.
  pane->show();
  table()->setFocus();
  // Starts at row 3 and extends upwards to rows 2 and 1. The copied text must still run from row 1
  // to row 3, and the song in row 0 must stay out of it.
  table()->selectRow(3);
  QTest::keyClick(table(), Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(table(), Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(table(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("Bob - Blue Song\nCid - Green Song\nAnn - Red Song"));
}

// Return that ends an edit only ends the edit; a number field refuses what
// is not a whole number of its range and keeps its value.
TEST_F(SongListControllerTest, ReturnEndsAnEditWithoutPlaying) {
  controller->start();
  controller->sortByKey("title", true);
  auto song = tableSong("a", "Old", "Ann", "", {{"year", 1999}});
  song->setModifiable(true);
  show(playlist("lib", listOf({song})));
  pane->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
  SongTableModel* model = controller->model();
  struct Case {
    char const* key;
    char const* typed;
    char const* title;
    std::uint64_t year;
  } const cases[] = {
      {"title", "New", "New", 1999},
      {"year", "-5", "New", 1999},
      {"year", "123456789", "New", 1999},
      {"year", "2001", "New", 2001},
  };
  // The cases share one song and build on each other: the title typed in the first stays "New",
  // and the year stays 1999 through both refused values until 2001 is taken.
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.typed);
    QModelIndex const cell = model->index(0, songColumnIndex(c.key));
    table()->selectRow(0);
    table()->setCurrentIndex(cell);
    table()->edit(cell);
    // The editor is deleted when the edit ends and the QPointer then turns null. That is how the
    // wait below sees the end; a plain pointer would be left dangling.
    QPointer<QLineEdit> editor = table()->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromUtf8(c.typed));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !editor; }));  // the edit ended
    EXPECT_TRUE(app->recordingPlayer->played.empty());
    EXPECT_EQ(song->title(), c.title);
    EXPECT_EQ(song->uintForKey("year"), c.year);
    EXPECT_EQ(model->data(model->index(0, songColumnIndex("year"))).toString(),
              QString::number(c.year));
  }
}

// A click on a cell of the one selected row edits that cell once no second
// click has come; the click that selects the row, a double click (which
// plays) and a cell that cannot be edited do not.
TEST_F(SongListControllerTest, AClickInTheSelectedRowEditsTheCell) {
  controller->start();
  controller->sortByKey("title", true);
  auto first = tableSong("a", "Apple", "Ann", "", {{"year", 1999}});
  auto second = tableSong("b", "Berry", "Bob", "", {{"year", 1980}});
  first->setModifiable(true);
  second->setModifiable(true);
  show(playlist("lib", listOf({first, second})));
  pane->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
  SongTableModel* model = controller->model();
  auto centre = [&](int row, char const* key) {
    return table()->visualRect(model->index(row, songColumnIndex(key))).center();
  };
  auto click = [&](QPoint const& point) {
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, point);
  };
  auto editor = [&] { return table()->viewport()->findChild<QLineEdit*>(); };
  // Longer than the time in which a second click still counts as a double click. Only after this
  // wait does a missing editor show that no edit is coming, and the next click counts as a new
  // single one.
  int const settle = QApplication::doubleClickInterval() + 300;

  click(centre(0, "year"));  // selects the row
  QTest::qWait(settle);
  EXPECT_FALSE(editor());
  click(centre(0, "durationMillis"));  // not editable
  QTest::qWait(settle);
  EXPECT_FALSE(editor());
  doubleClick(centre(0, "year"));
  QTest::qWait(settle);
  EXPECT_FALSE(editor());
  EXPECT_EQ(app->recordingPlayer->played, std::vector<std::string>{"a"});
  // The row is selected, so this click alone would open the editor. Return comes at once, before
  // the delay is over: it plays the song a second time and the pending edit must be dropped.
  click(centre(0, "year"));
  QTest::keyClick(table(), Qt::Key_Return);  // plays before the edit would start
  QTest::qWait(settle);
  EXPECT_FALSE(editor());
  EXPECT_EQ(app->recordingPlayer->played, (std::vector<std::string>{"a", "a"}));

  click(centre(0, "year"));
  ASSERT_TRUE(waitFor([&] { return editor() != nullptr; }));
  EXPECT_EQ(table()->currentIndex(), model->index(0, songColumnIndex("year")));
  QPointer<QLineEdit> open = editor();
  open->selectAll();
  QTest::keyClicks(open, QStringLiteral("2001"));
  QTest::keyClick(open, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !open; }));
  EXPECT_EQ(first->uintForKey("year"), 2001u);
  EXPECT_EQ(second->uintForKey("year"), 1980u);
  // Still the two plays from before: the Return that ended the edit did not reach the table as a
  // request to play.
  EXPECT_EQ(app->recordingPlayer->played, (std::vector<std::string>{"a", "a"}));
}

// The delayed click opens the title's editor with the text selected;
// Delete empties it and a click on another row ends the edit: the song
// keeps its title and nothing is saved.
TEST_F(SongListControllerTest, ATitleDeletedInItsEditorIsKept) {
  controller->start();
  controller->sortByKey("title", true);
  auto first = tableSong("a", "Apple", "Ann");
  auto second = tableSong("b", "Berry", "Bob");
  first->setModifiable(true);
  second->setModifiable(true);
  show(playlist("lib", listOf({first, second})));
  pane->show();
  // Active, so that a click elsewhere takes the focus from the editor.
  pane->activateWindow();
  // A window that is only exposed need not have the keyboard focus. The edit is to end by losing
  // the focus, so the test waits until the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
  SongTableModel* model = controller->model();
  auto centre = [&](int row) {
    return table()->visualRect(model->index(row, songColumnIndex("title"))).center();
  };
  auto click = [&](QPoint const& point) {
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, point);
  };
  click(centre(0));  // selects the row
  // Keeps the second click from being taken as the end of a double click, which would play the
  // song instead of opening the editor.
  QTest::qWait(QApplication::doubleClickInterval() + 300);
  click(centre(0));
  QPointer<QLineEdit> editor;
  // The editor is looked for anew at each try and kept in a QPointer outside the lambda, so the
  // same object can later be watched until it is deleted.
  ASSERT_TRUE(waitFor([&] {
    editor = table()->viewport()->findChild<QLineEdit*>();
    return editor != nullptr;
  }));
  EXPECT_EQ(editor->selectedText(), QStringLiteral("Apple"));
  QTest::keyClick(editor, Qt::Key_Delete);
  ASSERT_EQ(editor->text(), QString());
  click(centre(1));
  ASSERT_TRUE(waitFor([&] { return !editor; }));
  EXPECT_EQ(first->title(), "Apple");
  // The old title alone would also fit a song that was saved unchanged; the count shows that no
  // save took place at all.
  EXPECT_EQ(first->saves(), 0);
  EXPECT_EQ(model->data(model->index(0, songColumnIndex("title"))).toString(), QStringLiteral("Apple"));
}

// The selection stays on the songs the user chose, not on row numbers:
// through header clicks, a search and songs arriving, Return plays the
// chosen song, the right-click menu acts on it and its row stays in view.
TEST_F(SongListControllerTest, TheSelectionFollowsTheSelectedSongs) {
  controller->start();
  controller->sortByKey("title", true);
  std::vector<boost::shared_ptr<FakeSong>> songs;
  // The two digits make the text order match the numbers, so by title Song 03 is in row 3. Its
  // year is 2000 + (3 + 30) % 60 = 2033. By year the 1990 song comes first, then 2000 to 2059, so
  // Song 03 lands in row 34, beyond the first screen.
  for (int i = 0; i < 60; ++i) {
    char title[16];
    std::snprintf(title, sizeof title, "Song %02d", i);
    songs.push_back(tableSong("s" + std::to_string(i), title, "Artist", "Album",
                              {{"year", static_cast<std::uint64_t>(2000 + (i + 30) % 60)}}));
  }
  songs.push_back(tableSong("cid", "Z Song", "Cid", "Album", {{"year", 1990}}));
  auto list = shownList(songs);
  show(playlist("lib", list));
  pane->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
  SongTableModel* model = controller->model();
  QHeaderView* header = table()->horizontalHeader();
  // Clicks 8 pixels inside the section, since a press right at a section's edge can take hold of
  // it for resizing instead of sorting. The place is worked out at each call because it depends on
  // the horizontal scroll position.
  auto clickHeader = [&](char const* key) {
    int const column = songColumnIndex(key);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 8, header->height() / 2));
  };
  auto selectedIds = [&] {
    std::vector<std::string> ids;
    for (int row : table()->selectedRowsInOrder()) ids.push_back(model->entryAt(row).entryId());
    return ids;
  };
  // The entry is made without a song, so the lookup rests on the entry id alone. The row is asked
  // for anew after each change, because sorting, searching and additions all move it.
  auto rowOf = [&](std::string const& id) {
    return static_cast<int>(list->indexOf(SongEntry(nullptr, id)));
  };
  auto inView = [&](std::string const& id) {
    QRect const cell = table()->visualRect(model->index(rowOf(id), songColumnIndex("title")));
    return table()->viewport()->rect().contains(cell.center());
  };

  // "Song 03" sits in the first screen; choose it with a click.
  QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                    table()->visualRect(model->index(rowOf("s3"), songColumnIndex("title"))).center());
  ASSERT_EQ(selectedIds(), std::vector<std::string>{"s3"});
  // The distance of the row from the top of the viewport, not its number. After the sort the row
  // number changes from 3 to 34, and the table must scroll so that this distance stays the same.
  int const offset = table()->visualRect(model->index(rowOf("s3"), 0)).top();

  clickHeader("year");  // "Song 03" moves out of the first screen
  ASSERT_GT(rowOf("s3"), 30);
  EXPECT_EQ(selectedIds(), std::vector<std::string>{"s3"});
  EXPECT_EQ(table()->currentIndex().row(), rowOf("s3"));
  // Its row stays where the user saw it.
  EXPECT_EQ(table()->visualRect(model->index(rowOf("s3"), 0)).top(), offset);
  QTest::keyClick(table(), Qt::Key_Return);
  ASSERT_EQ(app->recordingPlayer->played.size(), 1u);
  EXPECT_EQ(app->recordingPlayer->played.back(), "s3");

  // The right-click menu acts on the chosen song.
  QPoint const chosen = table()->visualRect(model->index(rowOf("s3"), songColumnIndex("title"))).center();
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, chosen, table()->viewport()->mapToGlobal(chosen));
  // The test relies on this call coming back while the menu is still open: the menu is then found
  // as a child of the table, triggered and closed by hand.
  QCoreApplication::sendEvent(table()->viewport(), &rightClick);
  QMenu* menu = table()->findChild<QMenu*>();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->actions().size(), 1);
  menu->actions()[0]->trigger();
  menu->close();
  EXPECT_EQ(list->remove->applied, std::vector<std::string>{"s3"});

  // A search that keeps it selects it where it now is, and brings it
  // into view; one that drops it selects nothing.
  type(QStringLiteral("Song 03"));
  EXPECT_EQ(selectedIds(), std::vector<std::string>{"s3"});
  // Only the song by the artist Cid fits, so the chosen song leaves the table and its selection
  // goes with it. Clearing the text afterwards brings the row back but must not select it again.
  type(QStringLiteral("Cid"));
  EXPECT_TRUE(selectedIds().empty());
  type(QString());
  EXPECT_TRUE(selectedIds().empty());

  // Songs arriving in the list move the chosen one down: it stays chosen.
  QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                    table()->visualRect(model->index(rowOf("cid"), songColumnIndex("title"))).center());
  ASSERT_EQ(selectedIds(), std::vector<std::string>{"cid"});
  int const before = rowOf("cid");
  // The list is still sorted by year. The new song of 1950 goes in before the one of 1990, which
  // moves from row 0 to row 1, and the 61 songs become 62.
  list->addEntries({SongEntry(tableSong("old", "Old Song", "Ann", "", {{"year", 1950}}), "old")});
  ASSERT_TRUE(waitFor([&] { return model->rowCount() == 62; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(rowOf("cid"), before + 1);
  EXPECT_EQ(selectedIds(), std::vector<std::string>{"cid"});
  EXPECT_TRUE(inView("cid"));
  QTest::keyClick(table(), Qt::Key_Return);
  EXPECT_EQ(app->recordingPlayer->played.back(), "cid");
}

// A drag of many rows carries a picture of one row's size (the title and
// a count), not a picture of the rows that would hide the drop target.
TEST_F(SongListControllerTest, ADragOfManyRowsCarriesASmallPicture) {
  controller->start();
  controller->sortByKey("title", true);
  std::vector<boost::shared_ptr<FakeSong>> songs;
  for (int i = 0; i < 20; ++i)
    songs.push_back(tableSong("s" + std::to_string(i), "Song " + std::to_string(i), "Artist"));
  show(playlist("lib", listOf(songs)));
  pane->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
  table()->selectAll();
  QSize picture;
  QStringList dragged;
  // Set up before the mouse moves, because starting a drag holds up the code below until the drag
  // ends. The timer fires meanwhile, notes the picture and the data while the drag object exists,
  // and then cancels the drag so that the test can go on.
  QTimer::singleShot(300, [&] {
    if (QDrag* drag = table()->findChild<QDrag*>()) {
      // Taken in logical pixels, so that the comparison with the table's constants also holds on a
      // screen with a scale factor.
      picture = drag->pixmap().deviceIndependentSize().toSize();
      dragged = QString::fromUtf8(drag->mimeData()->data(QString::fromLatin1(kSongMimeType)))
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QDrag::cancel();
  });
  QPoint const from =
      table()->visualRect(controller->model()->index(2, songColumnIndex("title"))).center();
  // The press is on row 2, which is part of the selection, so all 20 rows are to be dragged. The
  // moves end far enough from the press for Qt to take them as a drag and not as a shaky click.
  QTest::mousePress(table()->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(table()->viewport(), from + QPoint(5, 5));
  QTest::mouseMove(table()->viewport(), from + QPoint(40, 40));
  QTest::mouseRelease(table()->viewport(), Qt::LeftButton, {}, from + QPoint(40, 40));
  EXPECT_EQ(dragged.size(), 20);
  // Needed before the size limits: if no drag had started, the size would still be the empty
  // default and would pass both of them.
  ASSERT_FALSE(picture.isEmpty());
  EXPECT_LE(picture.width(), SongTableView::kDragPictureWidth);
  EXPECT_LE(picture.height(), SongTableView::kRowHeight);
}

// Counts the paints of a widget that reach a rectangle.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QRect const& area) : _area(area) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // Only paints whose region touches the area count, so drawing elsewhere in the same widget is
    // ignored. The area has to be in the coordinates of the widget the filter is installed on.
    if (event->type() == QEvent::Paint &&
        static_cast<QPaintEvent*>(event)->region().intersects(_area))
      ++paints;
    // Lets the event go on to the widget, so counting does not keep anything from being drawn.
    return false;
  }
  int paints = 0;

 private:
  QRect const _area;
};

// A rating given elsewhere (a global shortcut goes through the player,
// which then tells of the change) is drawn at once, without the pointer
// passing over the row.
TEST_F(SongListControllerTest, ARatingChangedElsewhereIsRedrawnAtOnce) {
  controller->start();
  auto song = tableSong("a", "A", "B");
  show(playlist("lib", listOf({song})));
  pane->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
  // Paints left over from showing the window are handled before the counter is installed, so that
  // they are not taken for the redraw.
  QCoreApplication::processEvents();
  PaintCounter counter(table()->visualRect(controller->model()->index(0, songColumnIndex("rating"))));
  table()->viewport()->installEventFilter(&counter);
  // The song is changed behind the table's back, and only the player's signal tells of it. A count
  // above zero thus shows that the signal alone leads to a paint of the rating cell.
  song->setRating(5);
  app->recordingPlayer->emitRatingChanged();
  EXPECT_TRUE(waitFor([&] { return counter.paints > 0; }, 20000));
  table()->viewport()->removeEventFilter(&counter);
}

TEST_F(SongListControllerTest, DropRules) {
  controller->start();
  struct Case {
    char const* sortKey;
    bool renamable;
    bool allowed;
  } const cases[] = {
      {"position", true, true},
      {"position", false, false},  // the library or a smart playlist
      {"title", true, false},
      {"artist", true, false},
  };
  auto list = listOf(library());
  auto shown = playlist("mine", list);
  show(shown);
  // One cell is enough to drag its row's song. The data is made once, since the cases differ only
  // in the sort order and in whether the playlist can be renamed: a drop is allowed only with the
  // position order and a renamable playlist together.
  std::unique_ptr<QMimeData> data(controller->model()->mimeData({controller->model()->index(0, 1)}));
  for (Case const& c : cases) {
    controller->sortByKey(c.sortKey, true);
    shown->renamable = c.renamable;
    EXPECT_EQ(controller->model()->canDropMimeData(data.get(), Qt::MoveAction, 1, 0, {}), c.allowed)
        << c.sortKey << " " << c.renamable;
  }
  QMimeData other;
  other.setText("a");
  EXPECT_FALSE(controller->model()->canDropMimeData(&other, Qt::MoveAction, 1, 0, {}));
}

TEST_F(SongListControllerTest, DropsMoveBetweenRows) {
  controller->start();
  controller->sortByKey("position", true);
  SongTableModel* model = controller->model();
  // A playlist shows its own order while sorted by position.
  auto list = shownList({tableSong("a", "A", "1"), tableSong("b", "B", "2"),
                         tableSong("c", "C", "3"), tableSong("d", "D", "4")});
  list->ownOrder = true;
  auto mine = playlist("mine", list);
  mine->renamable = true;
  show(mine);
  ASSERT_EQ(titles(), (std::vector<std::string>{"A", "B", "C", "D"}));
  struct Case {
    int dragRow;
    int row;          // the row Qt proposes (-1: on an item or below the rows)
    // An item dropped on is passed as the parent index with row -1. With neither a row nor an item
    // the parent is invalid, which stands for the space below the rows.
    int onItem;       // the item dropped on, -1 for none
    char const* call;  // after|before
    std::vector<std::string> order;
  } const cases[] = {
      {2, 0, -1, "|a", {"C", "A", "B", "D"}},   // row 0: nothing before
      {0, -1, -1, "d|", {"A", "B", "D", "C"}},  // below the last row: nothing after
      {3, -1, 1, "a|b", {"A", "C", "B", "D"}},  // on row 1: above it
      {1, 3, -1, "b|d", {"A", "B", "C", "D"}},
  };
  // Each case starts from the order the one before left, and here it is always C that moves. In
  // the last one the order is A C B D and C goes to row 3: after B in row 2 and before D in row 3,
  // so the call is "b|d" and the order is A B C D again.
  for (Case const& c : cases) {
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(c.dragRow, 1)}));
    QModelIndex const parent = c.onItem >= 0 ? model->index(c.onItem, 0) : QModelIndex();
    // Cleared for each case, so that exactly one move is expected of each drop and a doubled
    // request would be seen.
    mine->moveCalls.clear();
    EXPECT_TRUE(model->dropMimeData(data.get(), Qt::MoveAction, c.row, 0, parent));
    ASSERT_EQ(mine->moveCalls.size(), 1u);
    EXPECT_EQ(mine->moveCalls[0], c.call);
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(), c.order);
  }
}

TEST_F(SongListControllerTest, RatingClicksCycleAndRedraw) {
  controller->start();
  auto song = tableSong("a", "A", "B");
  auto outside = tableSong("b", "B", "C", "", {{"notInLibrary", 1}});
  controller->sortByKey("title", true);
  show(playlist("lib", listOf({song, outside})));
  pane->show();
  SongTableModel* model = controller->model();
  int const rating = songColumnIndex("rating");
  QRect const cell = table()->visualRect(model->index(0, rating));
  // A point 8 pixels in from the cell's left edge and half way down is on the icon. A point 30
  // pixels in, used further below, is already to the right of it.
  QPoint const icon = cell.topLeft() + QPoint(8, cell.height() / 2);
  QSignalSpy redraws(model, &QAbstractItemModel::dataChanged);

  std::vector<std::uint32_t> seen;
  for (int click = 0; click < 3; ++click) {
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, icon);
    QTest::qWait(600);  // not a double click
    seen.push_back(song->rating());
  }
  // An unrated song goes from 0 to 5, then to 1, then back to 0. Had two of the clicks merged into
  // a double click, the list would differ.
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{5, 1, 0}));
  EXPECT_GE(redraws.count(), 3);

  // Right of the icon, the instant-mix icon and a song outside the library: nothing.
  int const cycles = app->recordingPlayer->ratingCycles;
  QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(30, 5));
  QRect const instant = table()->visualRect(model->index(0, songColumnIndex("currentInstant")));
  QTest::qWait(600);
  QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, instant.topLeft() + QPoint(8, 8));
  QTest::qWait(600);
  QRect const outsideCell = table()->visualRect(model->index(1, rating));
  QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, outsideCell.topLeft() + QPoint(8, 8));
  EXPECT_EQ(app->recordingPlayer->ratingCycles, cycles);
  EXPECT_EQ(outside->rating(), 0u);
}

TEST_F(SongListControllerTest, OnePressOfferedTwiceChangesTheRatingOnce) {
  controller->start();
  auto song = tableSong("a", "A", "B");
  show(playlist("lib", listOf({song})));
  pane->show();
  SongTableModel* model = controller->model();
  QModelIndex const index = model->index(0, songColumnIndex("rating"));
  QStyleOptionViewItem option;
  option.rect = table()->visualRect(index);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(option.rect.topLeft() + QPoint(6, 6)),
                    table()->viewport()->mapToGlobal(option.rect.topLeft() + QPoint(6, 6)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // The delegate is called directly with the same event object both times, as one press can reach
  // it more than once. If the second call counted, the rating would go on from 5 to 1.
  table()->itemDelegate()->editorEvent(&press, model, option, index);
  table()->itemDelegate()->editorEvent(&press, model, option, index);
  EXPECT_EQ(app->recordingPlayer->ratingCycles, 1);
  EXPECT_EQ(song->rating(), 5u);
}

TEST_F(SongListControllerTest, DoubleClickAndReturnPlay) {
  controller->start();
  controller->sortByKey("title", true);
  show(playlist("lib", listOf(library())));
  pane->show();
  SongTableModel* model = controller->model();
  QRect const cell = table()->visualRect(model->index(1, songColumnIndex("title")));
  doubleClick(cell.center());
  ASSERT_EQ(app->recordingPlayer->played.size(), 1u);
  EXPECT_EQ(app->recordingPlayer->played[0], model->entryAt(1).entryId());

  // Sorted by title the double click played Green Song in row 1. Return has to play the selected
  // row, here Red Song in row 2, and not the one played before.
  table()->selectRow(2);
  QTest::keyClick(table(), Qt::Key_Return);
  ASSERT_EQ(app->recordingPlayer->played.size(), 2u);
  EXPECT_EQ(app->recordingPlayer->played[1], model->entryAt(2).entryId());

  // Delete does nothing; Alt+Return edits the second column instead of playing.
  QTest::keyClick(table(), Qt::Key_Delete);
  EXPECT_EQ(model->rowCount(), 3);
  QTest::keyClick(table(), Qt::Key_Return, Qt::AltModifier);
  EXPECT_EQ(app->recordingPlayer->played.size(), 2u);
}

class LinkMenuTest : public SongListControllerTest {
 protected:
  void SetUp() override {
    // The fixture's own set-up has to run first, as it makes the app, the pane and the controller
    // used below. The playlist, sorted by title, gives Blue Song by Bob in row 0, Green Song by
    // Cid in row 1 and Red Song by Ann in row 2.
    SongListControllerTest::SetUp();
    controller->start();
    controller->sortByKey("title", true);
    show(playlist("lib", listOf(library())));
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    // The table hears the pointer leave as well as its viewport does.
    table()->installEventFilter(&shield);
    table()->viewport()->installEventFilter(&shield);
  }

  void TearDown() override {
    // The filters come off while the table still exists, since the inherited TearDown destroys the
    // pane and the table with it.
    table()->removeEventFilter(&shield);
    table()->viewport()->removeEventFilter(&shield);
    SongListControllerTest::TearDown();
  }

  // Filters the events of the table and its viewport, so that the hover set by a test is not lost
  // when the real pointer is somewhere else. A test that sends a Leave event of its own opens it
  // for that moment.
  PointerShield shield;

  QPoint cellCentre(int row, char const* key) {
    return table()->visualRect(controller->model()->index(row, songColumnIndex(key))).center();
  }

  // Moves the pointer over the cell, then clicks it.
  void clickCell(int row, char const* key) {
    QPoint const point = cellCentre(row, key);
    // The hover is set by hand because the link menu depends on the pointer still being over the
    // clicked cell when the delay is over.
    table()->setHoverFromPoint(point);
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, point);
  }
};

TEST_F(LinkMenuTest, AnArtistCellOffersASearchHalfASecondLater) {
  clickCell(0, "artist");  // "Bob - Blue Song"
  // Right after the click there must be no menu yet, as a second click could still follow and make
  // it a double click.
  EXPECT_FALSE(table()->linkMenu());
  ASSERT_TRUE(waitFor([&] { return table()->linkMenu() != nullptr; }, 20000));
  QList<QAction*> const items = table()->linkMenu()->actions();
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Search for Bob"));
  items[0]->trigger();
  ASSERT_EQ(app->searches.size(), 1u);
  // The search is passed on as the clicked entry's id and the column's key, not as the text of the
  // menu item: "2" is the id of Blue Song.
  EXPECT_EQ(app->searches[0], std::make_pair(std::string("2"), std::string("artist")));
  table()->linkMenu()->close();
}

TEST_F(LinkMenuTest, NoMenuAfterADoubleClickAMoveOrOnATitle) {
  QPoint const artist = cellCentre(0, "artist");
  table()->setHoverFromPoint(artist);
  doubleClick(artist);
  // Longer than the half second after which a menu would open, so its absence afterwards means
  // that none is coming.
  QTest::qWait(700);
  EXPECT_FALSE(table()->linkMenu());
  EXPECT_EQ(app->recordingPlayer->played.size(), 1u);

  clickCell(1, "album");
  // The pointer goes to another row of the same column. Comparing the column alone would not
  // notice the move.
  table()->setHoverFromPoint(cellCentre(2, "album"));  // the pointer moved on
  QTest::qWait(700);
  EXPECT_FALSE(table()->linkMenu());

  clickCell(1, "title");
  QTest::qWait(700);
  EXPECT_FALSE(table()->linkMenu());
}

TEST_F(LinkMenuTest, LeavingTheTableClearsTheHoverRow) {
  QPoint const artist = cellCentre(0, "artist");
  table()->setHoverFromPoint(artist);
  EXPECT_EQ(table()->hoverRow(), 0);
  // Opened only around the one event sent by hand, so a real Leave event cannot change the hover
  // at other times.
  shield.open = true;
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(table()->viewport(), &leave);
  shield.open = false;
  EXPECT_EQ(table()->hoverRow(), -1);
  // Only the row is reset to -1; the column keeps its last value. Code that asks whether the
  // pointer is over a cell therefore has to look at the row.
  EXPECT_EQ(table()->hoverColumn(), songColumnIndex("artist"));
}

TEST_F(LinkMenuTest, ContextMenusFollowTheSelectionOrThePointer) {
  std::vector<std::vector<int>> asked;
  // Takes the place of the provider in use and notes the rows it is asked about. It returns no
  // items, so the test looks at the requests and not at a menu.
  table()->setMenuProvider([&](std::vector<int> const& rows, int) {
    asked.push_back(rows);
    return std::vector<SongMenuItem>();
  });
  // Close to the bottom edge of the viewport, well below the three rows, so that no row lies under
  // the pointer.
  QPoint const below(20, table()->viewport()->height() - 5);
  auto rightClick = [&](QPoint const& point) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, table()->viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(table()->viewport(), &event);
  };
  table()->clearSelection();
  rightClick(below);  // nothing selected, no row: no menu
  EXPECT_TRUE(asked.empty());
  table()->selectRow(1);
  rightClick(below);
  rightClick(cellCentre(2, "title"));  // one selected row: the row under the pointer
  // Adds row 0 to the selection without clearing it. The last request for rows 0 and 1 thus also
  // shows that the right click on row 2 before it left the selection on row 1.
  table()->selectionModel()->select(controller->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  rightClick(cellCentre(2, "title"));  // several: always the selection
  EXPECT_EQ(asked, (std::vector<std::vector<int>>{{1}, {2}, {0, 1}}));
}

}  // namespace
}  // namespace Tulk
