// The tray presence of the program: one tray icon whose click brings the
// main window forward (a second click within ten seconds also pops up a
// menu with "Quit Tulk"), whose tooltip names the playing song, and whose
// menu offers the song's title and artist, previous, play/pause, next and
// "Quit Tulk".
// Three preferences switch its parts: "ShowIconsInStatusBar" (the
// controls), "ShowSongInfoInStatusBar" (title and artist) and
// "statusbarMode" (running without a taskbar entry: the icon is there even
// without controls).
//
// Every preference change re-reads the three switches; the menu is rebuilt
// only when something it shows changed. Changes may be made on any thread:
// preferencesChanged must be delivered on the main thread (connect it
// through the default executor).
//
// Thread safety: main thread only.
#ifndef TULK_GUI_DESKTOP_TRAY_CONTROLLER_H_
#define TULK_GUI_DESKTOP_TRAY_CONTROLLER_H_

#include <functional>
#include <optional>
#include <string>

#include "gui/common/alive_guard.h"
#include "gui/controls/now_playing_observer.h"
#include "core/base/connector.h"
#include "core/base/event_signal.h"
#include "gui/desktop/tray_icon.h"

namespace Tulk {

class IPlaybackActions;
class IPreferences;

class TrayController : public INowPlayingObserver {
 public:
  struct Hooks {
    // Brings the main window to the front.
    std::function<void()> showMainWindow;
    // Shows the program in the taskbar again.
    std::function<void()> showInTaskbar;
    // A warning alert with a message and an informative text.
    std::function<void(std::string const&, std::string const&)> alert;
    std::function<void()> quit;
    // Seconds on a steady clock; empty: std::chrono::steady_clock.
    std::function<double()> now;
  };

  TrayController(ITrayIcon& tray, IPlaybackActions& actions, IPreferences& preferences,
                   Hooks const& hooks);
  ~TrayController() override;

  // Reads "statusbarMode" and shows what the preferences ask for.
  void setupStatusBar();
  void preferencesChanged();
  // Calls preferencesChanged on the main thread after every change that
  // changed fires, whichever thread made it.
  void followPreferences(Base::Connector<Base::EventSignal> changed);

  void setPlaying(bool playing);
  // artistAlbum: the "artist - album" text of the top bar.
  void setDisplayedAlbumArtist(std::string const& artistAlbum, std::string const& title,
                               std::string const& artist);

  void songDisplayed(boost::shared_ptr<ISong> const& song, NowPlayingLines const& lines) override;
  void playingChanged(bool playing) override { setPlaying(playing); }

  bool appIconNeeded() const { return _appIconNeeded; }
  bool statusBarNeeded() const;
  std::string const& tooltip() const { return _tooltip; }

 private:
  void show();
  void handle(TrayAction action);
  void iconClicked();

  ITrayIcon& _tray;
  IPlaybackActions& _actions;
  IPreferences& _preferences;
  Hooks const _hooks;
  bool _playing = false;
  bool _prevStatusBarModeSetting = false;
  bool _appIconNeeded = false;
  std::string _tooltip;
  std::string _title;
  std::string _artist;
  std::optional<double> _lastClick;
  bool _shown = false;
  bool _visible = false;
  std::string _iconName;
  TrayMenu _menu;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _preferencesConnection;
  AliveGuard _guard;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_TRAY_CONTROLLER_H_
