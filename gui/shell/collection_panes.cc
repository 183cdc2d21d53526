#include "gui/shell/collection_panes.h"

#include <QPointer>

#include "gui/albums/album_grid_view.h"
#include "gui/albums/album_view_controller.h"
#include "gui/shell/main_window.h"
#include "gui/common/settings_observer.h"
#include "gui/sidebar/playlist_manager.h"
#include "gui/sidebar/playlist_view.h"
#include "core/linux/linux_app.h"
#include "core/model/i_playlist.h"

namespace Tulk {

CollectionPanes installCollectionPanes(MainWindow* window, boost::shared_ptr<LinuxApp> const& app,
                                       SettingsObserver* settings,
                                       std::function<void()> const& playFirst) {
  CollectionPanes panes;

  auto* sidebarView = new PlaylistView();
  sidebarView->setObjectName(QStringLiteral("playlistView"));
  panes.sidebar = new PlaylistManager(app, boost::shared_ptr<ISession>(), window);
  panes.sidebar->setView(sidebarView);
  window->setSidebarWidget(sidebarView);
  QObject::connect(panes.sidebar, &PlaylistManager::adjustCollectionRequested, window,
                   &MainWindow::adjustCollection);
  QPointer<PlaylistManager> sidebar(panes.sidebar);
  app->setSidebar(
      [sidebar](boost::shared_ptr<IPlaylist> const& playlist) {
        if (sidebar) sidebar->startEditing(playlist);
      },
      [sidebar] {
        if (sidebar) sidebar->setupCategories();
      });

  auto* grid = new AlbumGridView();
  grid->setObjectName(QStringLiteral("imageBrowserView"));
  panes.albums = new AlbumViewController(app, window);
  panes.albums->setView(grid);
  window->setAlbumBrowserWidget(grid);
  QObject::connect(window, &MainWindow::browserPlaylistChosen, panes.albums,
                   &AlbumViewController::setBrowserPlaylist);
  QObject::connect(panes.albums, &AlbumViewController::adjustCollectionRequested, window,
                   &MainWindow::adjustCollection);
  if (playFirst) {
    QObject::connect(panes.albums, &AlbumViewController::playFirstRequested, window, playFirst);
  }
  if (settings) {
    QPointer<AlbumViewController> albums(panes.albums);
    settings->observe("AlbumCellSize", panes.albums, [albums] {
      if (albums) albums->setZoomValue();
    });
  }
  return panes;
}

}  // namespace Tulk
