// The running program driven by the keyboard alone, against the stand-in:
// Tab and Shift+Tab go round the sidebar, the song table and the search
// field; the arrows move within the area that has the keyboard; Ctrl+F
// goes to the search field; typing finds a song and Return plays it.
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "core/model/i_player.h"
#include "core/model/i_playlist.h"
#include "core/model/song_array.h"
#include "gui/shell/main_window.h"
#include "gui/sidebar/playlist_view.h"
#include "gui/table/search_field.h"
#include "gui/table/song_columns.h"
#include "gui/table/song_table_view.h"
#include "tests/gui/shell/demo_program_fixture.h"

namespace Tulk {
namespace {

class KeyboardNavigationTest : public DemoProgramTest {
 protected:
  KeyboardNavigationTest() : DemoProgramTest({"sine 440", 40, 3, 1, 3}) {}

  void launchActive() {
    ASSERT_NO_FATAL_FAILURE(launch(returningUserSettings(), SilentApp::kCountsOnly, 9));
    sidebar = window()->findChild<PlaylistView*>();
    table = window()->findChild<SongTableView*>();
    search = window()->findChild<SearchField*>();
    ASSERT_TRUE(sidebar && table && search);
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 9; }, 30000));
    // Other test programs may share the display and take the focus: try
    // again a few times.
    bool active = false;
    for (int attempt = 0; attempt < 5 && !active; ++attempt) {
      window()->activateWindow();
      active = QTest::qWaitForWindowActive(window(), 2000);
    }
    ASSERT_TRUE(active);
  }

  // A key as the user presses it: to whatever has the keyboard.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* const focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key, modifiers);
  }

  std::string currentPlaylistName() {
    boost::shared_ptr<IPlaylist> const current = program.app()->currentPlaylist();
    return current ? current->name() : std::string();
  }

  // The sidebar's row showing a playlist's name.
  int sidebarRow(QString const& name) {
    for (int row = 0; row < sidebar->model()->rowCount(); ++row)
      if (sidebar->model()->index(row, 0).data().toString() == name) return row;
    return -1;
  }

  PlaylistView* sidebar = nullptr;
  SongTableView* table = nullptr;
  SearchField* search = nullptr;
};

TEST_F(KeyboardNavigationTest, TabGoesRoundTheSidebarTheSongTableAndTheSearchField) {
  ASSERT_NO_FATAL_FAILURE(launchActive());
  ASSERT_EQ(QApplication::focusWidget(), table) << "the song list has the keyboard at first";
  table->selectRow(2);
  QModelIndex const current = table->currentIndex();
  int const across = table->horizontalScrollBar()->value();
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QWidget* focused;
  };
  Step const steps[] = {
      {Qt::Key_Tab, Qt::NoModifier, search},     {Qt::Key_Tab, Qt::NoModifier, sidebar},
      {Qt::Key_Tab, Qt::NoModifier, table},      {Qt::Key_Backtab, Qt::ShiftModifier, sidebar},
      {Qt::Key_Backtab, Qt::ShiftModifier, search}, {Qt::Key_Backtab, Qt::ShiftModifier, table},
  };
  int step = 0;
  for (Step const& s : steps) {
    SCOPED_TRACE(step++);
    ASSERT_NO_FATAL_FAILURE(press(s.key, s.modifiers));
    EXPECT_EQ(QApplication::focusWidget(), s.focused);
  }
  EXPECT_EQ(table->currentIndex(), current) << "Tab walked no cell";
  EXPECT_EQ(table->horizontalScrollBar()->value(), across) << "nor scrolled sideways";

  // The desktop's Find key, from the table and from the sidebar: the search
  // text is chosen, so that typing replaces it.
  search->setText(QStringLiteral("earlier"));
  for (QWidget* from : {static_cast<QWidget*>(table), static_cast<QWidget*>(sidebar)}) {
    from->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), from);
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_F, Qt::ControlModifier));
    EXPECT_EQ(QApplication::focusWidget(), search);
    EXPECT_EQ(search->selectedText(), QStringLiteral("earlier"));
  }
}

// A click on "My Library", then the arrows: they move in the sidebar, which
// keeps the keyboard while the table shows each playlist chosen.
TEST_F(KeyboardNavigationTest, TheArrowsChoosePlaylistsInTheSidebarAndReturnPlaysFromTheTable) {
  ASSERT_NO_FATAL_FAILURE(launchActive());
  int const library = sidebarRow(QStringLiteral("My Library"));
  ASSERT_GE(library, 0);
  QRect const row = sidebar->visualRect(sidebar->model()->index(library, 0));
  QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  ASSERT_EQ(QApplication::focusWidget(), sidebar);
  ASSERT_EQ(currentPlaylistName(), "My Library");

  // Two quick presses go two playlists down, passing over headers.
  std::vector<int> playlistRows;
  for (int r = library + 1; r < sidebar->model()->rowCount() && playlistRows.size() < 2; ++r)
    if (sidebar->model()->flags(sidebar->model()->index(r, 0)) & Qt::ItemIsSelectable)
      playlistRows.push_back(r);
  ASSERT_EQ(playlistRows.size(), 2u);
  int const twoBelow = playlistRows[1];
  std::string const below =
      sidebar->model()->index(twoBelow, 0).data().toString().toStdString();
  ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Down));
  ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Down));
  ASSERT_TRUE(QTest::qWaitFor([&] { return currentPlaylistName() == below; }, 20000))
      << currentPlaylistName();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->selectedRow() == twoBelow; }, 20000));
  EXPECT_EQ(QApplication::focusWidget(), sidebar) << "the keyboard stays in the sidebar";

  ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Up));
  ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Up));
  ASSERT_TRUE(QTest::qWaitFor([&] { return currentPlaylistName() == "My Library"; }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->selectedRow() == library; }, 20000));
  EXPECT_EQ(QApplication::focusWidget(), sidebar);
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 9; }, 20000));

  // Into the table; Down chooses a song, typing the start of a title
  // another (the keyboard lands in the speaker's column), Return plays it.
  ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
  ASSERT_EQ(QApplication::focusWidget(), table);
  ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Down));
  ASSERT_EQ(table->selectedRowsInOrder().size(), 1u);
  int const first = table->selectedRowsInOrder()[0];
  auto titleOf = [&](int row) {
    return table->model()->index(row, songColumnIndex("title")).data().toString();
  };
  // A title whose first word starts no other title.
  int chosen = -1;
  QString word;
  for (int row = 0; row < table->model()->rowCount() && chosen < 0; ++row) {
    QString const candidate = titleOf(row).section(' ', 0, 0);
    int starts = 0;
    for (int other = 0; other < table->model()->rowCount(); ++other)
      if (titleOf(other).startsWith(candidate, Qt::CaseInsensitive)) ++starts;
    if (row != first && starts == 1) chosen = row, word = candidate;
  }
  ASSERT_GE(chosen, 0);
  QTest::keyClicks(QApplication::focusWidget(), word.toLower());
  ASSERT_EQ(table->selectedRowsInOrder(), std::vector<int>{chosen}) << word.toStdString();
  std::string const chosenId = table->songModel()->entryAt(chosen).entryId();
  ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
  boost::shared_ptr<IPlayer> const player = program.app()->player();
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->playedSong().lastValue().valid(); }, 30000));
  EXPECT_EQ(player->playedSong().lastValue().entryId(), chosenId);
}

// Ctrl+F, a word, Return, then Tab into the table: the keyboard's focus
// frame lands on the first song found without choosing it, and Return plays
// that song.
TEST_F(KeyboardNavigationTest, AfterASearchTabIntoTheTableAndReturnPlaysTheFirstSongFound) {
  ASSERT_NO_FATAL_FAILURE(launchActive());
  auto titleOf = [&](int row) {
    return table->model()->index(row, songColumnIndex("title")).data().toString();
  };
  // A word found in one title alone: the search narrows the list.
  QString word;
  for (int row = 0; row < table->model()->rowCount() && word.isEmpty(); ++row) {
    QString const candidate = titleOf(row).section(' ', 0, 0);
    int found = 0;
    for (int other = 0; other < table->model()->rowCount(); ++other)
      if (titleOf(other).contains(candidate, Qt::CaseInsensitive)) ++found;
    if (found == 1) word = candidate;
  }
  ASSERT_FALSE(word.isEmpty());
  ASSERT_NO_FATAL_FAILURE(press(Qt::Key_F, Qt::ControlModifier));
  ASSERT_EQ(QApplication::focusWidget(), search);
  QTest::keyClicks(search, word);
  ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    int const rows = table->model()->rowCount();
    return rows >= 1 && rows < 9;
  }, 20000)) << word.toStdString();
  for (int tab = 0; tab < 3 && QApplication::focusWidget() != table; ++tab)
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
  ASSERT_EQ(QApplication::focusWidget(), table);
  ASSERT_TRUE(table->selectedRowsInOrder().empty()) << "nothing chosen";
  ASSERT_EQ(table->currentIndex().row(), 0) << "the focus frame on the first song";
  std::string const framed = table->songModel()->entryAt(0).entryId();
  ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
  boost::shared_ptr<IPlayer> const player = program.app()->player();
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->playedSong().lastValue().valid(); }, 30000));
  EXPECT_EQ(player->playedSong().lastValue().entryId(), framed);
}

}  // namespace
}  // namespace Tulk
