// Puts the playback controls into the program: the top bar's widgets into
// the main window, the shuffle and repeat buttons into its bottom bar, the
// album art into the sidebar pane, the Controls menu's play, next and
// previous items, the screen-lock and sleep notices, the shortcut recorders
// into the preferences window; then starts the controls and the desktop
// services; and binds the controls to the song table. Made once by main()
// after the core has started and before the main window is shown; lives as
// long as the delegate.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_SHELL_PLAYBACK_SETUP_H_
#define TULK_GUI_SHELL_PLAYBACK_SETUP_H_

#include <QObject>
#include <boost/shared_ptr.hpp>

namespace Tulk {

class AppDelegate;
class DesktopServices;
class IApp;
class PlaybackWidgets;
class PlaybackControlsController;
class SongListController;
class SongTablePane;
class SongTableBinding;

class PlaybackSetup : public QObject {
  Q_OBJECT

 public:
  PlaybackSetup(AppDelegate& delegate, boost::shared_ptr<IApp> const& app);
  ~PlaybackSetup() override;

  // The one set-up of the running program; null before it is made.
  static PlaybackSetup* instance();

  PlaybackControlsController* controller() const { return _controller; }
  PlaybackWidgets* bar() const { return _bar; }
  DesktopServices* services() const { return _services; }
  // The song table the controls play from and scroll (the delegate's own
  // is bound when the set-up is made).
  void setSongList(SongListController* songs, SongTablePane* pane);

 private:
  PlaybackControlsController* _controller;
  PlaybackWidgets* _bar;
  DesktopServices* _services;
  SongTableBinding* _songTable = nullptr;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_PLAYBACK_SETUP_H_
