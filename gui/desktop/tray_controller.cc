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

TrayController::TrayController(ITrayIcon& tray, IPlaybackActions& actions,
                                   IPreferences& preferences, Hooks const& hooks)
    : _tray(tray), _actions(actions), _preferences(preferences), _hooks(hooks) {
  _tray.setHandler([this](TrayAction action) { handle(action); });
}

TrayController::~TrayController() { _tray.setHandler(ITrayIcon::Handler()); }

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
  if (mode != _prevStatusBarModeSetting) {
    if (mode) {
      _appIconNeeded = true;
      if (_hooks.alert) {
        _hooks.alert("Dock Icon", "Dock icon status change will take effect on next launch of Tulk.");
      }
    } else {
      if (_hooks.showInTaskbar) _hooks.showInTaskbar();
      _appIconNeeded = false;
    }
    _prevStatusBarModeSetting = mode;
  }
  show();
}

void TrayController::followPreferences(Base::Connector<Base::EventSignal> changed) {
  _preferencesConnection =
      connectOnGuiThread(changed, nullptr, _guard([this]() { preferencesChanged(); }));
}

void TrayController::show() {
  TrayMenu menu;
  menu.controls = statusBarNeeded();
  menu.songInfo = _preferences.boolForKey(kShowSongInfoInStatusBarKey);
  menu.playing = _playing;
  menu.title = _title;
  menu.artist = _artist;
  bool const visible = menu.controls || menu.songInfo || _appIconNeeded;
  std::string const icon =
      menu.controls ? (_playing ? "pausemini" : "playmini") : std::string("miniicon");
  // Rebuild only what changed: a change of an unrelated preference leaves
  // the tray as it is.
  if (!_shown || !(menu == _menu)) _tray.setMenu(menu);
  if (!_shown || icon != _iconName) _tray.setIconName(icon);
  if (!_shown || visible != _visible) _tray.setVisible(visible);
  if (!_shown) _tray.setToolTip(_tooltip);
  _menu = menu;
  _iconName = icon;
  _visible = visible;
  _shown = true;
}

void TrayController::setPlaying(bool playing) {
  _playing = playing;
  if (_shown) show();
}

void TrayController::setDisplayedAlbumArtist(std::string const& artistAlbum,
                                               std::string const& title,
                                               std::string const& artist) {
  if (!artistAlbum.empty() && !title.empty()) {
    _tooltip = artistAlbum + "\n" + title;
  } else {
    _tooltip = artistAlbum.empty() ? title : artistAlbum;
  }
  _tray.setToolTip(_tooltip);
  if (title == _title && artist == _artist) return;
  _title = title;
  _artist = artist;
  if (_shown) show();
}

void TrayController::songDisplayed(boost::shared_ptr<ISong> const&,
                                     NowPlayingLines const& lines) {
  setDisplayedAlbumArtist(PlaybackControlsController::artistAlbum(lines.artist, lines.album),
                          lines.title, lines.artist);
}

void TrayController::iconClicked() {
  double const now =
      _hooks.now ? _hooks.now()
                 : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  TrayClickOutcome const outcome = trayIconClicked(_lastClick, now);
  _lastClick = now;
  if (outcome.bringWindowForward && _hooks.showMainWindow) _hooks.showMainWindow();
  if (outcome.offerQuitMenu) _tray.popUpQuitMenu();
}

void TrayController::handle(TrayAction action) {
  switch (action) {
    case TrayAction::Clicked:
      iconClicked();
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
