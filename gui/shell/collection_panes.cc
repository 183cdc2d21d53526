/*
 * Builds the sidebar and the album grid with their controllers, places them in the window and
 * sends their layout requests to adjustCollection. After start(), a change of the current playlist
 * leads there too. adjustCollection gets an arrangement from the layout, applies it to the window
 * and then passes the browsed playlist to the album controller.
 */
#include "gui/shell/collection_panes.h"

#include "core/contracts/settings_keys.h"
#include "core/linux/linux_app.h"
#include "core/model/i_playlist.h"
#include "gui/albums/album_browser_pane.h"
#include "gui/albums/album_grid_view.h"
#include "gui/albums/album_split_view.h"
#include "gui/albums/album_view_controller.h"
#include "gui/common/gui_connection.h"
#include "gui/common/settings_observer.h"
#include "gui/shell/main_window.h"
#include "gui/sidebar/playlist_manager.h"
#include "gui/sidebar/playlist_view.h"

namespace Tulk {

CollectionPanes::CollectionPanes(MainWindow* window, boost::shared_ptr<LinuxApp> const& app,
                                 SettingsObserver* settings, std::function<void()> const& playFirst,
                                 QObject* parent)
    : QObject(parent), _window(window), _app(app), _settings(settings) {
  auto* sidebarView = new PlaylistView();
  sidebarView->setObjectName(QStringLiteral("playlistView"));
  // The sidebar begins with a null session.
  _sidebar = new PlaylistManager(app, boost::shared_ptr<ISession>(), window);
  _sidebar->setView(sidebarView);
  window->setSidebarWidget(sidebarView);
  connect(_sidebar, &PlaylistManager::adjustCollectionRequested, this,
          &CollectionPanes::adjustCollection);
  // The application object may still hold these callbacks after the sidebar is deleted. The
  // guarded pointer is null by then, so a late call does nothing.
  QPointer<PlaylistManager> sidebar(_sidebar);
  app->setSidebar(
      [sidebar](boost::shared_ptr<IPlaylist> const& playlist) {
        if (sidebar) sidebar->startEditing(playlist);
      },
      [sidebar] {
        if (sidebar) sidebar->setupCategories();
      });

  auto* grid = new AlbumGridView();
  grid->setObjectName(QStringLiteral("imageBrowserView"));
  _albums = new AlbumViewController(app, settings, window);
  _albums->setView(grid);
  // The grid over its cover-size slider.
  window->setAlbumBrowserWidget(new AlbumBrowserPane(grid, settings));
  connect(_albums, &AlbumViewController::adjustCollectionRequested, this,
          &CollectionPanes::adjustCollection);
  // An empty function is not connected, since calling it would throw std::bad_function_call.
  if (playFirst) connect(_albums, &AlbumViewController::playFirstRequested, this, playFirst);
  if (settings) {
    QPointer<AlbumViewController> albums(_albums);
    settings->observe(kAlbumCellSizeKey, _albums, [albums] {
      if (albums) albums->setZoomValue();
    });
  }
}

CollectionPanes::~CollectionPanes() {}

void CollectionPanes::start() {
  _currentPlaylistConnection =
      connectOnGuiThread(_app->currentPlaylistSignal(), this,
                         [this](boost::shared_ptr<IPlaylist> const&) { adjustCollection(); });
}

void CollectionPanes::adjustCollection() {
  if (!_window) return;
  // Without settings the cell size is 100, which makes the strip beside a chosen grouping 130
  // wide.
  long const cellSize = _settings ? _settings->integerForKey(kAlbumCellSizeKey) : 100;
  // The width is read on every call because it becomes the divider's position while no grouping is
  // chosen.
  CollectionArrangement const arrangement = _layout.arrange(
      _app->currentPlaylist(), cellSize, _window->albumSplitView()->width());
  _window->arrangeCollection(arrangement);
  // The playlist is null when the browser is hidden; the album controller is then not called and
  // gets no null playlist from here.
  if (arrangement.browserPlaylist) _albums->setBrowserPlaylist(arrangement.browserPlaylist);
}

}  // namespace Tulk
