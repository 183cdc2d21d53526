// The desktop around the playback controls, started once by the program:
// the media player on the session bus, song notifications, the tray icon,
// the global shortcuts with their recorders, sharing to the clipboard, the
// now-playing file and the session's lock and sleep notices. Each service
// follows the controller's display and presses its buttons.
//
// The services read the interface's settings (as the core's preferences);
// the tray follows their changes (its menu's items).
//
// Thread safety: main thread only. The controller and the settings must
// outlive it.
#ifndef TULK_GUI_DESKTOP_DESKTOP_SERVICES_H_
#define TULK_GUI_DESKTOP_DESKTOP_SERVICES_H_

#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <boost/shared_ptr.hpp>

#include "gui/controls/now_playing_observer.h"
#include "core/base/signal_token.h"

class QWidget;

namespace Tulk {

class FreedesktopNotifier;
class LinuxApp;
class MprisService;
class NowPlayingFile;
class PlaybackControlsController;
class QtClipboard;
class QtTrayIcon;
class SettingsObserver;
class ShareManager;
class ShortcutsController;
class SongNotifications;
class TrayController;
class XcbHotKeyService;

class DesktopServices : public QObject, public INowPlayingObserver {
  Q_OBJECT

 public:
  struct Hooks {
    std::function<void()> showMainWindow;
    std::function<void()> showInTaskbar;
    std::function<void()> quit;
  };

  DesktopServices(boost::shared_ptr<LinuxApp> const& app, SettingsObserver& settings,
                  PlaybackControlsController& controller, Hooks const& hooks,
                  QObject* parent = nullptr);
  ~DesktopServices() override;

  // Starts every service. The shortcuts' defaults are in the registered
  // defaults table already.
  void start();

  // The share button was pressed.
  void share();
  // The recorders for the shortcuts pane of the preferences window.
  QWidget* createShortcutRecorders(QWidget* parent);

  ShortcutsController* shortcuts() const { return _shortcuts.get(); }
  // The tray's play/pause picture and the program's icon.
  QtTrayIcon* playPauseTrayIcon() const { return _playPauseTray.get(); }
  QtTrayIcon* appTrayIcon() const { return _appIconTray.get(); }

  void songDisplayed(boost::shared_ptr<ISong> const&, NowPlayingLines const&) override {}
  void songHeard(boost::shared_ptr<ISong> const& song, NowPlayingLines const& lines) override;
  void playingChanged(bool) override {}

 private:
  void rate(int rating);

  boost::shared_ptr<LinuxApp> const _app;
  SettingsObserver& _settings;
  PlaybackControlsController& _controller;
  Hooks const _hooks;
  std::unique_ptr<NowPlayingFile> _nowPlayingFile;
  std::unique_ptr<FreedesktopNotifier> _notifier;
  std::unique_ptr<SongNotifications> _notifications;
  std::unique_ptr<MprisService> _mpris;
  std::unique_ptr<QtTrayIcon> _playPauseTray;
  std::unique_ptr<QtTrayIcon> _appIconTray;
  std::unique_ptr<TrayController> _statusBar;
  std::unique_ptr<XcbHotKeyService> _hotKeys;
  std::unique_ptr<ShortcutsController> _shortcuts;
  std::unique_ptr<QtClipboard> _clipboard;
  std::unique_ptr<ShareManager> _shareManager;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_DESKTOP_SERVICES_H_
