// The playlists sidebar and the album browser in the main window, and the
// area beside the sidebar arranged for the current playlist: the sidebar
// list goes into the sidebar pane, the album grid into the album split
// view. Both controllers, the current playlist and the album browser's
// search ask adjustCollection() to arrange the area again (the decision is
// CollectionLayout's). The sidebar's set-up at the end of the core's
// start-up and the rename of a playlist just made come through
// LinuxApp::setSidebar; "AlbumCellSize" sets the album browser's zoom.
//
// Thread safety: GUI thread only. Made before the core starts; start()
// once it has. The controllers are children of the window.
#ifndef TULK_GUI_SHELL_COLLECTION_PANES_H_
#define TULK_GUI_SHELL_COLLECTION_PANES_H_

#include <functional>

#include <QObject>
#include <QPointer>

#include <boost/shared_ptr.hpp>

#include "core/base/signal_token.h"
#include "gui/shell/collection_layout.h"

namespace Tulk {

class AlbumViewController;
class LinuxApp;
class MainWindow;
class PlaylistManager;
class SettingsObserver;

class CollectionPanes : public QObject {
  Q_OBJECT

 public:
  // settings may be null (no "AlbumCellSize" then: cells of 100); playFirst,
  // which plays a double-clicked album's songs, may be empty.
  CollectionPanes(MainWindow* window, boost::shared_ptr<LinuxApp> const& app,
                  SettingsObserver* settings, std::function<void()> const& playFirst = nullptr,
                  QObject* parent = nullptr);
  ~CollectionPanes() override;

  PlaylistManager* sidebar() const { return _sidebar; }
  AlbumViewController* albums() const { return _albums; }

  // Arranges the area for the current playlist whenever it changes, now
  // included.
  void start();
  // Arranges the area for the current playlist.
  void adjustCollection();

 private:
  QPointer<MainWindow> const _window;
  boost::shared_ptr<LinuxApp> const _app;
  SettingsObserver* const _settings;
  PlaylistManager* _sidebar;
  AlbumViewController* _albums;
  CollectionLayout _layout;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _currentPlaylistConnection;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_COLLECTION_PANES_H_
