// The sidebar and the album browser in the main window: in their panes,
// and the album browser showing the playlist that the window arranges the
// collection for.
#include "app/sidebar/collection_panes.h"

#include <QTemporaryDir>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "app/albums/album_grid_view.h"
#include "app/albums/album_view_controller.h"
#include "app/shell/main_window.h"
#include "app/sidebar/playlist_manager.h"
#include "app/sidebar/playlist_view.h"
#include "app/sidebar/sidebar_model.h"
#include "core/linux/linux_app.h"
#include "core/linux/settings_file_preferences.h"
#include "tests/gui/albums/album_doubles.h"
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
    CollectionPanes const panes = installCollectionPanes(&window, app, nullptr);
    ASSERT_NE(panes.sidebar, nullptr);
    ASSERT_NE(panes.albums, nullptr);
    EXPECT_EQ(window.findChild<PlaylistView*>("playlistView"), panes.sidebar->view());
    EXPECT_EQ(window.findChild<AlbumGridView*>("imageBrowserView"), panes.albums->view());

    auto albums = boost::make_shared<GroupedStub>();
    app->currentPlaylistSignal().signal(albums);
    window.adjustCollection();
    EXPECT_EQ(panes.albums->browserPlaylist(), albums);
    // Without a started core the sidebar's set-up has nothing to list.
    app->editPlaylistName(albums);
    EXPECT_EQ(panes.sidebar->model()->rowCount(), 0);
  }
  IApp::setInstance(boost::shared_ptr<IApp>());
}

}  // namespace
}  // namespace Tulk
