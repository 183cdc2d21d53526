// The tray presence of the program, as two pictures that each do what
// they show:
// - the play/pause picture ("playmini" or "pausemini", with
//   "ShowIconsInStatusBar"): a click plays or pauses; its menu offers the
//   song's title and artist, previous, play/pause, next and "Quit Tulk".
//   Previous and next live in that menu rather than as pictures of their
//   own: trays order their pictures as they please, so three pictures could
//   read next, play, previous, and they would take three places in a crowded
//   tray;
// - the program's icon ("miniicon", with "statusbarMode", when the program
//   runs without a taskbar entry; also when the song is to be shown and no
//   play/pause picture carries the menu): a click brings the main window
//   forward; with "statusbarMode" a repeat click within ten seconds also
//   pops up a menu with "Quit Tulk". Its menu is the same.
// A double click counts once on either picture (tray_click_policy.h). The
// tooltip of both names the playing song; "ShowSongInfoInStatusBar" puts
// its title and artist into the menus, left out while nothing plays.
//
// Every preference change re-reads the three switches; a picture and its
// menu are rebuilt only when something they show changed. Changes may be
// made on any thread: followPreferences brings each to the main thread.
//
// Thread safety: main thread only.
#ifndef TULK_GUI_DESKTOP_TRAY_CONTROLLER_H_
#define TULK_GUI_DESKTOP_TRAY_CONTROLLER_H_

#include <functional>
#include <optional>
#include <string>

#include <QObject>

#include "gui/controls/now_playing_observer.h"
#include "core/base/connector.h"
#include "core/base/event_signal.h"
#include "gui/desktop/tray_icon.h"

namespace Tulk {

class IPlaybackActions;
class IPreferences;

class TrayController : public INowPlayingObserver {
 public:
  // The alert on switching "statusbarMode" on: the taskbar entry stays
  // until the next start.
  static constexpr char const* kTaskbarAlertMessage = "Taskbar Entry";
  static constexpr char const* kTaskbarAlertText =
      "Tulk leaves the taskbar the next time it starts; its tray icon is there from now on "
      "and brings the window back.";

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
    // The desktop's double-click interval in seconds.
    double doubleClickSeconds = 0.4;
  };

  // playPause: the play/pause picture; appIcon: the program's icon.
  TrayController(ITrayIcon& playPause, ITrayIcon& appIcon, IPlaybackActions& actions,
                 IPreferences& preferences, Hooks const& hooks);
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
  // What one picture shows, as last given to it.
  struct Shown {
    bool done = false;
    bool visible = false;
    std::string icon;
    TrayMenu menu;
  };

  void show();
  void showItem(ITrayIcon& tray, Shown& shown, bool visible, std::string const& icon,
                TrayMenu const& menu);
  void handle(TrayAction action);
  void playPauseClicked();
  void appIconClicked();
  double now() const;

  ITrayIcon& _playPauseTray;
  ITrayIcon& _appIconTray;
  IPlaybackActions& _actions;
  IPreferences& _preferences;
  Hooks const _hooks;
  bool _playing = false;
  bool _prevStatusBarModeSetting = false;
  bool _appIconNeeded = false;
  std::string _tooltip;
  std::string _title;
  std::string _artist;
  std::optional<double> _lastPlayPauseClick;
  std::optional<double> _lastAppIconClick;
  bool _started = false;
  Shown _playPauseShown;
  Shown _appIconShown;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _preferencesConnection;
  // The context of the core connections: the controller is no QObject, so
  // this one stands for it. Last member: it goes first, and a delivery
  // still queued then is dropped.
  QObject _connectionContext;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_TRAY_CONTROLLER_H_
