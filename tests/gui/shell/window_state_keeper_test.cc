// The main window's size and place and the song table's column widths and
// order last from one run to the next: each case starts the window and its
// table over a settings file, changes them, ends that run and starts
// another over the same file.
#include "gui/shell/window_state_keeper.h"

#include <QHeaderView>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <memory>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/linux/linux_app.h"
#include "core/linux/settings_file_preferences.h"
#include "gui/common/settings_observer.h"
#include "gui/shell/main_window.h"
#include "gui/table/column_layout.h"
#include "gui/table/song_columns.h"
#include "gui/table/song_table_model.h"
#include "gui/table/song_table_view.h"
#include "tests/gui/shell/gui_test_util.h"

namespace Tulk {
namespace {

// One run of the program's window: what the program makes at start, over
// the settings file left by the runs before.
struct WindowRun {
  explicit WindowRun(std::string const& path)
      : settingsFile(boost::make_shared<SettingsFilePreferences>(path)),
        settings(new SettingsObserver(settingsFile)),
        window(new MainWindow()),
        table(new SongTableView),
        model(new SongTableModel(nullptr, table)) {
    settingsFile->registerDefaults(LinuxApp::registeredDefaults());
    table->setSongModel(model);
    window->setSongTableWidget(table);
    keeper.reset(new WindowStateKeeper(settings.get(), window.get(), header()));
    keeper->restore();
    window->show();
  }
  ~WindowRun() {
    keeper.reset();
    window.reset();
  }

  QHeaderView* header() const { return table->horizontalHeader(); }
  int column(char const* identifier) const { return songColumnIndex(identifier); }
  Json::Value stored(char const* key) const { return settingsFile->valueForKey(key); }

  boost::shared_ptr<SettingsFilePreferences> settingsFile;
  std::unique_ptr<SettingsObserver> settings;
  std::unique_ptr<MainWindow> window;
  SongTableView* table;
  SongTableModel* model;
  std::unique_ptr<WindowStateKeeper> keeper;
};

class WindowStateKeeperTest : public ::testing::Test {
 protected:
  std::string path() const { return folder.path("settings.json"); }
  QRect screen() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

  ScratchFolder folder;
};

TEST_F(WindowStateKeeperTest, SizePlaceColumnWidthsAndOrderComeBackAtTheNextStart) {
  QRect const frame(screen().x() + 70, screen().y() + 50, 860, 540);
  int titleVisual = -1;
  {
    WindowRun first(path());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first.window.get()));
    first.window->move(frame.topLeft());
    first.window->resize(frame.size());
    first.header()->resizeSection(first.column("title"), 333);
    // "album" to the second place from the left.
    first.header()->moveSection(first.header()->visualIndex(first.column("album")), 1);
    titleVisual = first.header()->visualIndex(first.column("title"));
    // Saved once things are still, without a quit.
    std::vector<std::string> identifiers;
    for (SongColumn const& column : songColumns()) identifiers.push_back(column.identifier);
    ASSERT_TRUE(QTest::qWaitFor([&] {
      WindowStateKeeper::Frame saved;
      std::vector<SavedColumn> const columns =
          savedColumnsFromValue(first.stored(kSongTableColumnsKey), identifiers);
      return WindowStateKeeper::frameFromValue(first.stored(kMainWindowFrameKey), &saved) &&
             saved.rect == frame && columns.size() == identifiers.size() &&
             columns[1].identifier == "album" &&
             std::count(columns.begin(), columns.end(), SavedColumn{"title", 333}) == 1;
    }, 20000));
  }
  WindowRun second(path());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(second.window.get()));
  EXPECT_EQ(second.window->pos(), frame.topLeft());
  EXPECT_EQ(second.window->size(), frame.size());
  EXPECT_EQ(second.header()->sectionSize(second.column("title")), 333);
  EXPECT_EQ(second.header()->visualIndex(second.column("album")), 1);
  EXPECT_EQ(second.header()->visualIndex(second.column("title")), titleVisual);
  EXPECT_FALSE(second.window->isMaximized());
}

// The quit sequence writes what changed in the last moments at once; a
// hidden column is not kept hidden ("HiddenColumns" alone says that) but
// keeps its width; a maximized window comes back maximized.
TEST_F(WindowStateKeeperTest, AQuitSavesAtOnceAndAHiddenColumnKeepsItsWidth) {
  {
    WindowRun first(path());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first.window.get()));
    Json::Value const hiddenBefore = first.stored("HiddenColumns");
    first.header()->resizeSection(first.column("album"), 250);
    first.header()->hideSection(first.column("album"));
    first.window->showMaximized();
    first.keeper->saveNow();
    EXPECT_EQ(first.stored("HiddenColumns"), hiddenBefore);
  }
  WindowRun second(path());
  EXPECT_TRUE(second.window->isMaximized());
  EXPECT_EQ(second.header()->sectionSize(second.column("album")), 250);
}

// A move made just before maximizing (sooner than the save that follows
// a move) is the normal frame the maximized window saves.
TEST_F(WindowStateKeeperTest, AMoveJustBeforeMaximizingIsKept) {
  QRect const moved(screen().x() + 130, screen().y() + 90, 820, 520);
  {
    WindowRun first(path());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first.window.get()));
    first.keeper->saveNow();
    first.window->resize(moved.size());
    first.window->move(moved.topLeft());
    QTRY_COMPARE(first.window->pos(), moved.topLeft());
    QTRY_COMPARE(first.window->size(), moved.size());
    first.window->showMaximized();
    first.keeper->saveNow();
  }
  WindowStateKeeper::Frame saved;
  ASSERT_TRUE(WindowStateKeeper::frameFromValue(
      SettingsFilePreferences(path()).valueForKey(kMainWindowFrameKey), &saved));
  EXPECT_EQ(saved.rect, moved);
  EXPECT_TRUE(saved.maximized);
}

// Every save keeps the frame's corner (title bar included), the one a
// maximized window saves too; Qt's normal geometry has the corner of the
// window's own area.
TEST(WindowStateKeeperFrameTest, AMaximizedWindowSavesTheCornerOfItsFrame) {
  QMargins const titleBar(1, 30, 1, 1);
  QRect const stored(40, 50, 900, 600);
  struct Case {
    char const* name;
    QRect seen;
    QRect const* stored;
    QRect normalGeometry;
    QRect saved;
  };
  Case const cases[] = {
      {"the last normal frame seen", QRect(200, 100, 800, 500), &stored,
       QRect(201, 130, 800, 500), QRect(200, 100, 800, 500)},
      {"none seen: the one stored", QRect(), &stored, QRect(201, 130, 800, 500), stored},
      {"none at all: Qt's, moved out by the title bar", QRect(), nullptr,
       QRect(201, 130, 800, 500), QRect(200, 100, 800, 500)},
  };
  for (Case const& c : cases)
    EXPECT_EQ(WindowStateKeeper::normalFrameToSave(c.seen, c.stored, c.normalGeometry, titleBar),
              c.saved)
        << c.name;
}

// A saved frame that lies beyond the screen there is now (a screen that
// changed size or is gone) comes back inside it.
TEST_F(WindowStateKeeperTest, AFrameSavedBeyondTheScreenComesBackOnIt) {
  {
    SettingsFilePreferences file(path());
    Json::Value frame(Json::objectValue);
    frame["x"] = screen().right() + 400;
    frame["y"] = screen().bottom() + 300;
    frame["width"] = 900;
    frame["height"] = 600;
    file.setValueForKey(kMainWindowFrameKey, frame);
  }
  WindowRun run(path());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(run.window.get()));
  EXPECT_TRUE(screen().contains(run.window->frameGeometry()))
      << run.window->frameGeometry().x() << "," << run.window->frameGeometry().y();
  EXPECT_EQ(run.window->size(), QSize(900, 600));
}

// Stored values of the wrong shape are left aside: the window starts
// centred at its own size, the columns in their own order and widths.
TEST_F(WindowStateKeeperTest, StoredValuesOfTheWrongShapeAreIgnored) {
  Json::Value badFrame(Json::objectValue);
  badFrame["x"] = "left";
  badFrame["y"] = 10;
  badFrame["width"] = 800;
  badFrame["height"] = 600;
  Json::Value tooSmall(Json::objectValue);
  tooSmall["x"] = 0;
  tooSmall["y"] = 0;
  tooSmall["width"] = -5;
  tooSmall["height"] = 600;
  Json::Value badEntries(Json::arrayValue);
  badEntries.append(5);
  badEntries.append(Json::Value(Json::arrayValue));
  Json::Value numberName(Json::objectValue);
  numberName["identifier"] = 3;
  badEntries.append(numberName);
  Json::Value badWidth(Json::objectValue);
  badWidth["identifier"] = "position";
  badWidth["width"] = "wide";
  badEntries.append(badWidth);
  Json::Value unknown(Json::objectValue);
  unknown["identifier"] = "no such column";
  unknown["width"] = 120;
  badEntries.append(unknown);
  struct Case {
    char const* what;
    Json::Value frame;
    Json::Value columns;
  };
  std::vector<Case> const cases = {
      {"a text and an object", Json::Value("1,2,3"), Json::Value(Json::objectValue)},
      {"a member of the wrong type", badFrame, Json::Value(7)},
      {"sizes out of range, entries of the wrong shape", tooSmall, badEntries},
  };
  std::vector<int> startWidths;
  for (SongColumn const& column : songColumns()) startWidths.push_back(column.width);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder own;
    std::string const file = own.path("settings.json");
    {
      SettingsFilePreferences settings(file);
      settings.setValueForKey(kMainWindowFrameKey, c.frame);
      settings.setValueForKey(kSongTableColumnsKey, c.columns);
    }
    WindowRun run(file);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(run.window.get()));
    EXPECT_EQ(run.window->size(), QSize(1000, 640));
    for (int logical = 0; logical < run.header()->count(); ++logical) {
      EXPECT_EQ(run.header()->visualIndex(logical), logical);
      EXPECT_GE(run.header()->sectionSize(logical), startWidths[static_cast<std::size_t>(logical)]);
    }
  }
}

TEST(ColumnLayoutTest, SavedColumnsGiveTheOrderAndSkipWhatIsUnknown) {
  std::vector<std::string> const identifiers = {"position", "title", "artist", "album"};
  Json::Value value(Json::arrayValue);
  for (auto const& entry : std::vector<std::pair<std::string, Json::Value>>{
           {"album", 180}, {"gone", 50}, {"title", 4001}, {"album", 90}, {"artist", 7}}) {
    Json::Value column(Json::objectValue);
    column["identifier"] = entry.first;
    column["width"] = entry.second;
    value.append(column);
  }
  std::vector<SavedColumn> const saved = savedColumnsFromValue(value, identifiers);
  // A second "album" and an unknown column are skipped; widths out of range
  // are not taken.
  std::vector<SavedColumn> const expected = {{"album", 180}, {"title", 0}, {"artist", 0}};
  EXPECT_EQ(saved, expected);
  // The saved ones first, the one left out after them.
  EXPECT_EQ(shownColumnOrder(saved, identifiers, {0, 1, 2, 3}), (std::vector<int>{3, 1, 2, 0}));
  EXPECT_EQ(savedColumnsFromValue(valueFromSavedColumns(expected), identifiers), expected);
}

}  // namespace
}  // namespace Tulk
