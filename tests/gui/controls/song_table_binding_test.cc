// The playback controls over the program's real song table: the song list
// controller, its view and model showing core song lists, bound as the
// program binds them, with a player that records what it is asked and a
// clock the test moves.
#include "gui/controls/song_table_binding.h"

#include <atomic>
#include <memory>

#include <QApplication>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/executor.h"
#include "gui/controls/playback_controls_controller.h"
#include "gui/controls/table_view_playing_table.h"
#include "gui/desktop/hot_key_service.h"
#include "gui/desktop/shortcuts_controller.h"
#include "gui/table/search_field.h"
#include "gui/table/song_columns.h"
#include "gui/table/song_list_controller.h"
#include "gui/table/song_table_model.h"
#include "gui/table/song_table_pane.h"
#include "gui/table/song_table_view.h"
#include "tests/gui/controls/controls_doubles.h"
#include "tests/gui/table/table_fixture.h"

namespace Tulk {
namespace {

class BindingApp : public FakeApp {
 public:
  BindingApp() : recordingPlayer(boost::make_shared<RecordingPlayer>()) {}
  boost::shared_ptr<IPlayer> player() override { return recordingPlayer; }
  boost::shared_ptr<RecordingPlayer> const recordingPlayer;
};

// Songs "<prefix>0".. titled so that sorting by title descending reverses
// them ("Song 000" .. "Song <n-1>").
boost::shared_ptr<SortedSongArray> songs(std::string const& prefix, int n) {
  std::vector<boost::shared_ptr<FakeSong>> made;
  for (int i = 0; i < n; ++i) {
    char title[16];
    std::snprintf(title, sizeof title, "Song %03d", i);
    made.push_back(tableSong(prefix + std::to_string(i), title, "Artist", "Album"));
  }
  return listOf(made);
}

class SongTableBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Base::initGlobalLocale();
    app = boost::make_shared<BindingApp>();
    IApp::setInstance(app);
    pane = std::make_unique<SongTablePane>();
    field = std::make_unique<SearchField>();
    pane->resize(900, 400);
    pane->setSearchField(field.get());
    list = std::make_unique<SongListController>(app, temp.settings());
    list->setView(pane.get());
    hooks.setOutputVolume = [](float) {};
    hooks.currentSong = [this]() { return player().playedSong().lastValue().song(); };
    hooks.now = [this]() { return now; };
    hooks.randomBelow = [](std::uint64_t n) { return n - 1; };
    controller = std::make_unique<PlaybackControlsController>(app, temp.settings(), hooks);
    binding = std::make_unique<SongTableBinding>(controller.get(), list.get(), pane->table());
    // In the program's order: the table follows the core first.
    list->start();
    controller->start();
    library = boost::make_shared<TablePlaylist>("lib", songs("s", 400));
    show(library);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
  }

  void TearDown() override {
    binding.reset();
    controller.reset();
    list.reset();
    pane.reset();
    field.reset();
    IApp::setInstance(boost::shared_ptr<IApp>());
  }

  RecordingPlayer& player() { return *app->recordingPlayer; }
  std::vector<std::string>& calls() { return player().calls; }
  SongTableView* view() { return pane->table(); }
  SongTableModel* model() { return list->model(); }
  int scroll() { return view()->verticalScrollBar()->value(); }
  // Lets queued deliveries, zero-delay timers and a scroll animation end:
  // the animation's time passes, then a task queued behind every delivery
  // has run (twice over, as a delivery may queue another), then no scroll
  // animation runs, however long that takes on a loaded machine.
  void settle() {
    QTest::qWait(TableViewPlayingTable::kScrollAnimationMs + 100);
    for (int round = 0; round < 2; ++round) {
      auto const ran = std::make_shared<std::atomic<bool>>(false);
      Base::defaultExecutor()->addTask([ran] { *ran = true; });
      ASSERT_TRUE(QTest::qWaitFor([&] { return ran->load(); }, kSettleMs));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scrolling(); }, kSettleMs));
  }
  // Whether an animated jump is moving the table's scroll bar.
  bool scrolling() {
    for (auto* animation : view()->verticalScrollBar()->findChildren<QPropertyAnimation*>())
      if (animation->state() == QAbstractAnimation::Running) return true;
    return false;
  }
  static constexpr int kSettleMs = 10000;

  void show(boost::shared_ptr<IPlaylist> const& playlist) {
    app->setCurrentPlaylist(playlist, false);
    settle();
  }

  // The scroll position that puts row in the middle of the table.
  int centred(int row) {
    int const height = SongTableView::kRowHeight;
    int const y = row * height + (height - view()->viewport()->height()) / 2;
    return std::max(0, y);
  }

  // Where row is on the screen, or an invalid point.
  QPoint rowPoint(int row) {
    return view()->visualRect(model()->index(row, songColumnIndex("title"))).center();
  }

  void doubleClick(int row) {
    QPoint const point = rowPoint(row);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, point);
  }

  // Three notches of the wheel down, over the table.
  void wheel() {
    QPoint const point(50, 50);
    QWheelEvent event(point, view()->viewport()->mapToGlobal(point), QPoint(), QPoint(0, -360),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view()->viewport(), &event);
  }

  std::string rowId(int row) { return model()->entryAt(row).entryId(); }

  boost::shared_ptr<BindingApp> app;
  TempSettings temp;
  std::unique_ptr<SongTablePane> pane;
  std::unique_ptr<SearchField> field;
  std::unique_ptr<SongListController> list;
  ControlsHooks hooks;
  double now = 1000.0;
  std::unique_ptr<PlaybackControlsController> controller;
  std::unique_ptr<SongTableBinding> binding;
  boost::shared_ptr<TablePlaylist> library;
};

TEST_F(SongTableBindingTest, DoubleClickAndReturnStartTheRowCentreItAndTheWheelCountsAsMoved) {
  // A row low in the window: the jump has to move the table.
  view()->verticalScrollBar()->setValue(40 * SongTableView::kRowHeight);
  int const row = 52;
  ASSERT_TRUE(view()->viewport()->rect().contains(rowPoint(row)));
  doubleClick(row);
  ASSERT_EQ(std::vector<std::string>{"playEntry " + rowId(row)}, calls());
  EXPECT_FALSE(controller->userMoved()) << "the animated jump's end is recorded";
  settle();
  EXPECT_EQ(centred(row), scroll());
  EXPECT_FALSE(controller->userMoved());

  wheel();
  EXPECT_NE(centred(row), scroll());
  EXPECT_TRUE(controller->userMoved());

  view()->selectRow(60);
  QTest::keyClick(view(), Qt::Key_Return);
  settle();
  ASSERT_EQ(2u, calls().size());
  EXPECT_EQ("playEntry " + rowId(60), calls()[1]);
  EXPECT_EQ(centred(60), scroll());
}

TEST_F(SongTableBindingTest, PlayWithNothingLoadedStartsTheTablesRowNotTheListsOrder) {
  // Sorted by title descending, row 0 is the list's last song.
  list->sortByKey("title", false);
  settle();
  ASSERT_EQ("s399", rowId(0));
  struct Case {
    char const* name;
    int selected;
    bool shuffle;
    std::string expected;
  };
  Case const cases[] = {
      {"nothing selected: the first row", -1, false, "s399"},
      {"nothing selected, shuffling: a random row (the last)", -1, true, "s0"},
      {"a selected row", 7, false, "s392"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    calls().clear();
    player().publishPlayed(nullptr, SongEntry());
    view()->clearSelection();
    if (c.selected >= 0) view()->selectRow(c.selected);
    controller->shufflePressed(c.shuffle);
    settle();
    controller->play();
    settle();
    ASSERT_EQ(std::vector<std::string>{"playEntry " + c.expected}, calls());
    // The played row is centred (or as near as the ends allow).
    int const row = static_cast<int>(model()->content()->indexOf(player().playedSong().lastValue()));
    int const expected = std::min(centred(row), view()->verticalScrollBar()->maximum());
    EXPECT_EQ(expected, scroll());
  }
}

TEST_F(SongTableBindingTest, TheTableFollowsThePlayingSongUnlessTheWheelWasUsedWithin25Seconds) {
  struct Case {
    char const* name;
    double secondsSinceWheel;
    bool jumps;
  };
  Case const cases[] = {
      {"wheel 3 s before the song change", 3.0, false},
      {"wheel 24.5 s before", 24.5, false},
      {"wheel 25 s before", 25.0, true},
  };
  int row = 100;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    view()->verticalScrollBar()->setValue(0);
    now += 100.0;
    wheel();
    int const before = scroll();
    now += c.secondsSinceWheel;
    row += 50;
    player().publishPlayed(library, model()->entryAt(row));
    settle();
    EXPECT_EQ(c.jumps ? centred(row) : before, scroll());
  }

  // Another playlist shown: the table never follows on its own.
  auto other = boost::make_shared<TablePlaylist>("other", songs("o", 400));
  show(other);
  now += 100.0;
  player().publishPlayed(library, library->songs->entryAt(300));
  settle();
  EXPECT_EQ(0, scroll());
}

TEST_F(SongTableBindingTest, JumpingToTheSongShowsItsPlaylistAndScrollsToItThere) {
  player().publishPlayed(library, model()->entryAt(250));
  auto other = boost::make_shared<TablePlaylist>("other", songs("o", 400));
  show(other);
  ASSERT_EQ(other->songs, model()->content());
  controller->jumpToSong();
  settle();
  EXPECT_EQ(library->songs, model()->content());
  EXPECT_EQ(centred(250), scroll());
  EXPECT_FALSE(controller->userMoved());
}

// Hot keys that are always accepted; a press is the test's call.
class AcceptingHotKeys : public IHotKeyService {
 public:
  bool isAvailable() const override { return true; }
  bool registerHotKey(int, QKeyCombination) override { return true; }
  void unregisterAll() override {}
  void setHandler(Handler const& h) override { handler = h; }
  Handler handler;
};

// "Show current song" pressed while the window is hidden (another playlist
// shown in it): the window comes forward, shows the playing playlist and
// has scrolled to the song.
TEST_F(SongTableBindingTest, ShowTheCurrentSongBringsAHiddenWindowForwardAtTheSong) {
  player().publishPlayed(library, model()->entryAt(250));
  auto other = boost::make_shared<TablePlaylist>("other", songs("o", 400));
  show(other);
  pane->hide();
  app->fakePreferences().setIntegerForKey(
      "ShortcutJumpToCurrent", ShortcutsController::storedForm(QKeyCombination(Qt::MetaModifier, Qt::Key_C)));
  AcceptingHotKeys keys;
  ShortcutsController shortcuts(keys, app->preferences(), *controller, [](int) {},
                                [this] { pane->show(); });
  shortcuts.start();
  ASSERT_EQ(shortcuts.registered().size(), 1u);
  keys.handler(shortcuts.registered().begin()->first);
  settle();
  EXPECT_TRUE(pane->isVisible());
  EXPECT_EQ(library->songs, model()->content());
  EXPECT_EQ(centred(250), scroll());
}

TEST_F(SongTableBindingTest, PlayOnAnEmptyTableWaitsForTheListUnlessASearchCame) {
  struct Case {
    char const* name;
    bool search;
    std::vector<std::string> expected;
  };
  Case const cases[] = {
      {"the list fills: its first row plays", false, {"playEntry n0"}},
      {"a search first: nothing plays", true, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    calls().clear();
    player().publishPlayed(nullptr, SongEntry());
    auto empty = boost::make_shared<TablePlaylist>(c.search ? "searched" : "empty", listOf({}));
    show(empty);
    controller->play();
    settle();
    EXPECT_TRUE(calls().empty());
    if (c.search) {
      field->setText("Song");
      emit field->textEdited(field->text());
    }
    empty->songs->addEntries(songs("n", 3)->entriesCopy());
    settle();
    EXPECT_EQ(c.expected, calls());
    EXPECT_FALSE(controller->playFirstPending());
  }
}

}  // namespace
}  // namespace Tulk
