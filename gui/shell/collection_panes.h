// Puts the playlists sidebar and the album browser into the main window:
// the sidebar list into the sidebar pane, the album grid into the album
// split view; wires them to the window (adjustCollection, the browsed
// playlist), to the settings ("AlbumCellSize") and to the application
// object (the sidebar's set-up at the end of the core's start-up and the
// rename of a playlist just made, through LinuxApp::setSidebar) and to
// playFirst, which plays a double-clicked album's songs.
//
// Call once, on the GUI thread, before the core starts. The controllers are
// children of the window.
#ifndef TULK_GUI_SHELL_COLLECTION_PANES_H_
#define TULK_GUI_SHELL_COLLECTION_PANES_H_

#include <functional>

#include <boost/shared_ptr.hpp>

namespace Tulk {

class AlbumViewController;
class LinuxApp;
class MainWindow;
class PlaylistManager;
class SettingsObserver;

struct CollectionPanes {
  PlaylistManager* sidebar = nullptr;
  AlbumViewController* albums = nullptr;
};

// settings may be null (no "AlbumCellSize" observation then); playFirst
// may be empty (a double click then plays nothing).
CollectionPanes installCollectionPanes(MainWindow* window, boost::shared_ptr<LinuxApp> const& app,
                                       SettingsObserver* settings,
                                       std::function<void()> const& playFirst = nullptr);

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_COLLECTION_PANES_H_
