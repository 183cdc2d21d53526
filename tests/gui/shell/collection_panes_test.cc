// The sidebar and the album browser in the main window: in their panes,
// the album browser showing the playlist that the window arranges the
// collection for, and an album chosen in the program's window narrowing its
// song table and searching with the search field's text.
#include "gui/shell/collection_panes.h"

#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "gui/albums/album_grid_view.h"
#include "gui/albums/album_view_controller.h"
#include "gui/albums/album_split_view.h"
#include "gui/shell/app.h"
#include "gui/shell/app_delegate.h"
#include "gui/shell/main_window.h"
#include "gui/desktop/session_events.h"
#include "gui/sidebar/playlist_manager.h"
#include "gui/sidebar/playlist_view.h"
#include "gui/sidebar/sidebar_model.h"
#include "core/linux/linux_app.h"
#include "gui/table/search_field.h"
#include "gui/table/song_list_controller.h"
#include "gui/table/song_table_view.h"
#include "core/linux/settings_file_preferences.h"
#include "core/model/grouped_playlist.h"
#include "tests/gui/albums/album_doubles.h"
#include "tests/gui/table/table_fixture.h"
#include "tests/support/fake_keychain.h"

namespace Tulk {
namespace {

TEST(CollectionPanesTest, TheWindowShowsBothAndHandsTheAlbumBrowserItsPlaylist) {
  QTemporaryDir folder;
  auto preferences = boost::make_shared<SettingsFilePreferences>(
      folder.filePath("settings.json").toStdString());
  auto app = boost::make_shared<LinuxApp>(preferences, boost::make_shared<FakeKeychain>());
  IApp::setInstance(app);
  {
    MainWindow window;
    CollectionPanes panes(&window, app, nullptr);
    ASSERT_NE(panes.sidebar(), nullptr);
    ASSERT_NE(panes.albums(), nullptr);
    EXPECT_EQ(window.findChild<PlaylistView*>("playlistView"), panes.sidebar()->view());
    EXPECT_EQ(window.findChild<AlbumGridView*>("imageBrowserView"), panes.albums()->view());

    // Once started, the area follows the current playlist.
    panes.start();
    EXPECT_FALSE(window.albumViewVisible());
    auto albums = boost::make_shared<GroupedStub>();
    app->currentPlaylistSignal().signal(albums);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.albumViewVisible(); }, 20000));
    EXPECT_EQ(panes.albums()->browserPlaylist(), albums);
    // Without a started core the sidebar's set-up has nothing to list.
    app->editPlaylistName(albums);
    EXPECT_EQ(panes.sidebar()->model()->rowCount(), 0);
  }
  IApp::setInstance(boost::shared_ptr<IApp>());
}

// The program's application object on settings of its own, installed while
// this lives (the delegate made after it goes first).
struct InstalledApp {
  InstalledApp()
      : settings(boost::make_shared<SettingsFilePreferences>(
            folder.filePath("settings.json").toStdString())),
        app(boost::make_shared<App>(settings, boost::make_shared<FakeKeychain>())) {
    settings->registerDefaults(AppDelegate::interfaceDefaults());
    IApp::setInstance(app);
  }
  ~InstalledApp() { IApp::setInstance(boost::shared_ptr<IApp>()); }

  QTemporaryDir folder;
  boost::shared_ptr<SettingsFilePreferences> settings;
  boost::shared_ptr<App> app;
};

TEST(CollectionPanesTest, ChoosingAnAlbumNarrowsTheSongTableAndSearchesWithTheFieldsText) {
  InstalledApp const installed;
  {
    AppDelegate delegate(installed.app, new SessionEvents());
    MainWindow* window = delegate.mainWindow();
    window->resize(1100, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* grid = window->findChild<AlbumGridView*>("imageBrowserView");
    auto* table = window->findChild<SongTableView*>();
    auto* field = window->findChild<SearchField*>();
    auto* songList = delegate.findChild<SongListController*>();
    ASSERT_TRUE(grid && table && field && songList);
    // The table follows the current playlist (the rest of the program's
    // start is not needed here).
    songList->start();

    auto const albums = GroupedPlaylist::albums(listOf({
        tableSong("b1", "Sky", "Ann", "Blue"),
        tableSong("b2", "Sea", "Ann", "Blue"),
        tableSong("b3", "Love in blue", "Ann", "Blue"),
        tableSong("r1", "Heat", "Bob", "Red"),
        tableSong("r2", "Fire", "Bob", "Red"),
    }));
    installed.app->currentPlaylistSignal().signal(albums);
    delegate.collectionPanes()->adjustCollection();
    ASSERT_TRUE(waitFor([&] { return grid->model()->rowCount() == 2; }));
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() == 5; }));
    EXPECT_TRUE(grid->isVisible());

    // Text in the field that no search has used yet: choosing an album
    // searches with it.
    field->setText("love");
    QModelIndex const blue = grid->model()->index(0, 0);
    ASSERT_EQ(blue.data().toString(), "Blue");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(blue).center());
    EXPECT_EQ(albums->selectedGrouping().lastValue().title(), "Blue");
    EXPECT_EQ(albums->filterPredicate().value(), "love");
    EXPECT_TRUE(waitFor([&] { return table->model()->rowCount() == 3; }));
    // The browser narrows to a strip of "AlbumCellSize" + 30 beside the
    // songs (once a second click can no longer come).
    EXPECT_TRUE(waitFor([&] { return window->albumSplitView()->positionOfDivider() == 100 + 30; }));
    EXPECT_TRUE(waitFor([&] { return table->isVisible() && grid->width() <= 130; }, 20000));
    // The search limits the albums to those with a song that matches; the
    // chosen one stays selected.
    EXPECT_TRUE(waitFor([&] { return grid->model()->rowCount() == 1; }, 20000));
    EXPECT_EQ(grid->selectedRows(), (std::vector<int>{0}));
  }
}

// The cover-size slider under the album grid: the cells take the size at
// once, and the strip beside a chosen album's songs is the size plus 30.
TEST(CollectionPanesTest, TheCoverSizeSliderSizesTheCellsAndTheStrip) {
  InstalledApp const installed;
  {
    AppDelegate delegate(installed.app, new SessionEvents());
    MainWindow* window = delegate.mainWindow();
    window->resize(1100, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* grid = window->findChild<AlbumGridView*>("imageBrowserView");
    auto* slider = window->findChild<QSlider*>("albumCellSizeSlider");
    ASSERT_TRUE(grid && slider);
    auto const albums = GroupedPlaylist::albums(listOf({
        tableSong("b1", "Sky", "Ann", "Blue"),
        tableSong("r1", "Heat", "Bob", "Red"),
    }));
    installed.app->currentPlaylistSignal().signal(albums);
    delegate.collectionPanes()->adjustCollection();
    ASSERT_TRUE(waitFor([&] { return grid->model()->rowCount() == 2; }));
    ASSERT_TRUE(waitFor([&] { return slider->isVisible(); }));
    EXPECT_EQ(slider->value(), 100);
    EXPECT_EQ(grid->iconSize(), QSize(100, 100));

    // A step of four with Page Up, then a click beside the handle, to its
    // right.
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_EQ(delegate.settings()->integerForKey("AlbumCellSize"), 140);
    EXPECT_TRUE(waitFor([&] { return grid->iconSize() == QSize(140, 140); }));
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 2, slider->height() / 2));
    int const size = slider->value();
    EXPECT_GT(size, 140);
    EXPECT_EQ(delegate.settings()->integerForKey("AlbumCellSize"), size);
    EXPECT_TRUE(waitFor([&] { return grid->iconSize() == QSize(size, size); }));

    // Choosing an album narrows the browser to the size plus 30.
    QModelIndex const blue = grid->model()->index(0, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(blue).center());
    EXPECT_TRUE(waitFor([&] { return window->albumSplitView()->positionOfDivider() == size + 30; }));
    // A smaller size narrows the strip with it.
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_TRUE(waitFor([&] { return grid->iconSize() == QSize(60, 60); }));
    EXPECT_TRUE(waitFor([&] { return window->albumSplitView()->positionOfDivider() == 60 + 30; }));
  }
}

// A double click on an album in the whole-area grid, as the window system
// delivers it (each press to the widget under the pointer): the first click
// chooses the album and the grid stays under the pointer for the second,
// so the album's songs play; the grid then narrows beside them.
TEST(CollectionPanesTest, ADoubleClickOnAnAlbumPlaysItsSongs) {
  InstalledApp const installed;
  {
    AppDelegate delegate(installed.app, new SessionEvents());
    MainWindow* window = delegate.mainWindow();
    window->resize(1100, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* grid = window->findChild<AlbumGridView*>("imageBrowserView");
    auto* table = window->findChild<SongTableView*>();
    auto* songList = delegate.findChild<SongListController*>();
    ASSERT_TRUE(grid && table && songList);
    songList->start();
    auto const albums = GroupedPlaylist::albums(listOf({
        tableSong("b1", "Sky", "Ann", "Blue"),
        tableSong("b2", "Sea", "Ann", "Blue"),
        tableSong("r1", "Heat", "Bob", "Red"),
    }));
    installed.app->currentPlaylistSignal().signal(albums);
    delegate.collectionPanes()->adjustCollection();
    ASSERT_TRUE(waitFor([&] { return grid->model()->rowCount() == 2; }));
    ASSERT_TRUE(waitFor([&] { return grid->width() > 500; }));
    QSignalSpy plays(delegate.collectionPanes()->albums(), &AlbumViewController::playFirstRequested);

    QModelIndex const red = grid->model()->index(1, 0);
    ASSERT_EQ(red.data().toString(), "Red");
    QPoint const at = grid->viewport()->mapTo(window, grid->visualRect(red).center());
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(albums->selectedGrouping().lastValue().title(), "Red");
    EXPECT_TRUE(waitFor([&] { return plays.count() == 1; }));
    EXPECT_EQ(table->model()->rowCount(), 1);
    EXPECT_TRUE(waitFor([&] { return window->albumSplitView()->positionOfDivider() == 100 + 30; }));
  }
}

}  // namespace
}  // namespace Tulk
