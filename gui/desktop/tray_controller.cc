#include "gui/desktop/tray_controller.h"

#include <chrono>

#include "core/base/executor.h"
#include "core/contracts/i_preferences.h"
#include "core/contracts/settings_keys.h"
#include "gui/common/gui_connection.h"
#include "gui/desktop/tray_click_policy.h"
#include "gui/controls/playback_actions.h"
#include "gui/controls/playback_controls_controller.h"

namespace Tulk {

TrayController::TrayController(ITrayIcon& playPause, ITrayIcon& appIcon,
                               IPlaybackActions& actions, IPreferences& preferences,
                               Hooks const& hooks)
    : _playPauseTray(playPause),
      _appIconTray(appIcon),
      _actions(actions),
      _preferences(preferences),
      _hooks(hooks) {
  _playPauseTray.setHandler([this](TrayAction action) {
    if (action == TrayAction::Clicked)
      playPauseClicked();
    else
      handle(action);
  });
  _appIconTray.setHandler([this](TrayAction action) {
    if (action == TrayAction::Clicked)
      appIconClicked();
    else
      handle(action);
  });
}

TrayController::~TrayController() {
  _playPauseTray.setHandler(ITrayIcon::Handler());
  _appIconTray.setHandler(ITrayIcon::Handler());
}

bool TrayController::statusBarNeeded() const {
  return _preferences.boolForKey(kShowIconsInStatusBarKey);
}

void TrayController::setupStatusBar() {
  _prevStatusBarModeSetting = _preferences.boolForKey(kStatusBarModeKey);
  _appIconNeeded = _prevStatusBarModeSetting;
  preferencesChanged();
}

void TrayController::preferencesChanged() {
  bool const mode = _preferences.boolForKey(kStatusBarModeKey);
  bool const switchedOn = mode && !_prevStatusBarModeSetting;
  if (mode != _prevStatusBarModeSetting) {
    // Taken before the alert: its own event loop may deliver further
    // changes, which must see this switch as done.
    _prevStatusBarModeSetting = mode;
    _appIconNeeded = mode;
    if (!mode && _hooks.showInTaskbar) _hooks.showInTaskbar();
  }
  // The icon is there before the alert asks to be read.
  show();
  if (switchedOn && _hooks.alert) _hooks.alert(kTaskbarAlertMessage, kTaskbarAlertText);
}

void TrayController::followPreferences(Base::Connector<Base::EventSignal> changed) {
  _preferencesConnection =
      connectOnGuiThread(changed, &_connectionContext, [this]() { preferencesChanged(); });
}

void TrayController::show() {
  bool const songWanted = _preferences.boolForKey(kShowSongInfoInStatusBarKey);
  TrayMenu menu;
  menu.controls = statusBarNeeded();
  // Rows for a song only while one plays: empty rows would be blank lines
  // that can be clicked.
  menu.songInfo = songWanted && !(_title.empty() && _artist.empty());
  menu.playing = _playing;
  menu.title = _title;
  menu.artist = _artist;
  showItem(_playPauseTray, _playPauseShown, menu.controls, _playing ? "pausemini" : "playmini",
           menu);
  // The song's rows need a picture to open them from when there is no
  // play/pause picture.
  showItem(_appIconTray, _appIconShown, _appIconNeeded || (songWanted && !menu.controls),
           "miniicon", menu);
  _started = true;
}

void TrayController::showItem(ITrayIcon& tray, Shown& shown, bool visible,
                              std::string const& icon, TrayMenu const& menu) {
  // Rebuild only what changed: a change of an unrelated preference leaves
  // the picture as it is.
  if (!shown.done || !(menu == shown.menu)) tray.setMenu(menu);
  if (!shown.done || icon != shown.icon) tray.setIconName(icon);
  if (!shown.done || visible != shown.visible) tray.setVisible(visible);
  if (!shown.done) tray.setToolTip(_tooltip);
  shown.menu = menu;
  shown.icon = icon;
  shown.visible = visible;
  shown.done = true;
}

void TrayController::setPlaying(bool playing) {
  _playing = playing;
  if (_started) show();
}

void TrayController::setDisplayedAlbumArtist(std::string const& artistAlbum,
                                               std::string const& title,
                                               std::string const& artist) {
  if (!artistAlbum.empty() && !title.empty()) {
    _tooltip = artistAlbum + "\n" + title;
  } else {
    _tooltip = artistAlbum.empty() ? title : artistAlbum;
  }
  _playPauseTray.setToolTip(_tooltip);
  _appIconTray.setToolTip(_tooltip);
  if (title == _title && artist == _artist) return;
  _title = title;
  _artist = artist;
  if (_started) show();
}

void TrayController::songDisplayed(boost::shared_ptr<ISong> const&,
                                     NowPlayingLines const& lines) {
  setDisplayedAlbumArtist(PlaybackControlsController::artistAlbum(lines.artist, lines.album),
                          lines.title, lines.artist);
}

double TrayController::now() const {
  if (_hooks.now) return _hooks.now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TrayController::playPauseClicked() {
  double const time = now();
  TrayClick const click = classifyTrayClick(_lastPlayPauseClick, time, _hooks.doubleClickSeconds);
  // A double click's second click ends its gesture: the click after it
  // starts a new one, however soon it comes.
  if (click == TrayClick::EndOfDoubleClick) {
    _lastPlayPauseClick.reset();
    return;
  }
  _lastPlayPauseClick = time;
  _actions.togglePlay();
}

void TrayController::appIconClicked() {
  double const time = now();
  TrayClick const click = classifyTrayClick(_lastAppIconClick, time, _hooks.doubleClickSeconds);
  _lastAppIconClick = time;
  if (_hooks.showMainWindow) _hooks.showMainWindow();
  // Only the icon of a program without a taskbar entry offers to quit; the
  // icon that stands in for the song's text only brings the window.
  if (click == TrayClick::Repeat && _appIconNeeded) _appIconTray.popUpQuitMenu();
}

void TrayController::handle(TrayAction action) {
  switch (action) {
    case TrayAction::Clicked:
      // Each picture's own click (see the constructor).
      break;
    case TrayAction::Previous:
      _actions.prev();
      break;
    case TrayAction::PlayPause:
      _actions.togglePlay();
      break;
    case TrayAction::Next:
      _actions.next();
      break;
    case TrayAction::SongInfo:
      if (_hooks.showMainWindow) _hooks.showMainWindow();
      break;
    case TrayAction::Quit:
      if (_hooks.quit) _hooks.quit();
      break;
  }
}

}  // namespace Tulk
