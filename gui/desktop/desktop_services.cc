/*
 * Builds the desktop services in start() and connects them to the app, the settings and the
 * controller they share. Most of the wiring is hook functions, through which a service fetches the
 * current song, seeks, raises the window or quits. News of songs comes back from the controller:
 * songHeard() feeds the notifications and the now-playing file, while the media player service and
 * the tray are observers in their own right. Before start() the service pointers are null, so
 * songHeard() and share() do nothing and createShortcutRecorders() returns null.
 */
#include "gui/desktop/desktop_services.h"

#include <QApplication>
#include <QMessageBox>

#include "gui/common/settings_observer.h"
#include "gui/controls/playback_controls_controller.h"
#include "gui/desktop/clipboard.h"
#include "gui/desktop/freedesktop_notifier.h"
#include "gui/desktop/mpris_service.h"
#include "gui/desktop/now_playing_file.h"
#include "gui/desktop/qt_tray_icon.h"
#include "gui/desktop/share_manager.h"
#include "gui/desktop/shortcut_recorders.h"
#include "gui/desktop/shortcuts_controller.h"
#include "gui/desktop/song_notifications.h"
#include "gui/desktop/tray_controller.h"
#include "gui/desktop/xcb_hot_key_service.h"
#include "core/contracts/i_app.h"
#include "core/base/executor.h"
#include "core/linux/linux_app.h"
#include "core/model/song.h"
#include "core/model/i_player.h"

namespace Tulk {

DesktopServices::DesktopServices(boost::shared_ptr<LinuxApp> const& app,
                                 SettingsObserver& settings,
                                 PlaybackControlsController& controller, Hooks const& hooks,
                                 QObject* parent)
    : QObject(parent), _app(app), _settings(settings), _controller(controller), _hooks(hooks) {}

// Observers are removed here because the members are destroyed only after this body, and the
// controller lives on with its list. Both pointers are null if start() never ran.
DesktopServices::~DesktopServices() {
  _controller.removeObserver(this);
  if (_mpris) _controller.removeObserver(_mpris.get());
  if (_statusBar) _controller.removeObserver(_statusBar.get());
}

void DesktopServices::start() {
  boost::shared_ptr<LinuxApp> const app = _app;
  // The lambda holds its own shared_ptr, so the app lives as long as any copy of the hook. The
  // stash is looked up at each call rather than once here.
  auto const stash = [app]() { return app->albumArtStash(); };
  PlaybackControlsController* const controller = &_controller;

  _nowPlayingFile.reset(new NowPlayingFile(NowPlayingFile::pathInDataFolder(_app->dataDirectory())));

  // From here on, objects are created in the order of their declaration. Destruction runs
  // backwards, so the notifier, tray icons, hot key service and clipboard outlive the objects that
  // were given references to them.
  _notifier.reset(new FreedesktopNotifier());
  SongNotifications::Hooks notificationHooks;
  notificationHooks.albumArtStash = stash;
  notificationHooks.currentSong = [controller]() { return controller->currentlyPlaying(); };
  notificationHooks.skip = [controller]() { controller->next(); };
  _notifications.reset(new SongNotifications(*_notifier, _settings, notificationHooks));

  MprisService::Hooks mprisHooks;
  mprisHooks.ratio = [app]() { return app->player()->ratio().lastValue(); };
  mprisHooks.seek = [app](float ratio) { app->player()->seek(ratio); };
  mprisHooks.raise = _hooks.showMainWindow;
  mprisHooks.quit = _hooks.quit;
  _mpris.reset(new MprisService(_controller, mprisHooks));
  _mpris->start();

  _playPauseTray.reset(new QtTrayIcon());
  _appIconTray.reset(new QtTrayIcon());
  TrayController::Hooks trayHooks;
  // Milliseconds to seconds: an interval of 400 becomes 0.4. Dividing by an integer 1000 would
  // give 0.
  trayHooks.doubleClickSeconds = QApplication::doubleClickInterval() / 1000.0;
  trayHooks.showMainWindow = _hooks.showMainWindow;
  trayHooks.showInTaskbar = _hooks.showInTaskbar;
  trayHooks.quit = _hooks.quit;
  trayHooks.alert = [](std::string const& message, std::string const& text) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(message),
                    QString::fromStdString(message));
    box.setInformativeText(QString::fromStdString(text));
    // Returns only when the box is dismissed; its nested event loop handles other events
    // meanwhile.
    box.exec();
  };
  _statusBar.reset(new TrayController(*_playPauseTray, *_appIconTray, _controller,
                                      _settings, trayHooks));
  _statusBar->setupStatusBar();
  _statusBar->followPreferences(_settings.changedConnector());

  _hotKeys.reset(new XcbHotKeyService());
  _shortcuts.reset(new ShortcutsController(*_hotKeys, _settings, _controller,
                                           [this](int rating) { rate(rating); },
                                           _hooks.showMainWindow));
  _shortcuts->start();

  _clipboard.reset(new QtClipboard());
  _shareManager.reset(new ShareManager(*_clipboard, stash));

  // Observers join once every service exists, and before refreshDisplay(), so that they are
  // registered when it runs. The playing state is then handed to the tray and the media player
  // directly.
  _controller.addObserver(this);
  _controller.addObserver(_mpris.get());
  _controller.addObserver(_statusBar.get());
  _controller.refreshDisplay();
  _statusBar->setPlaying(_controller.isPlaying());
  _mpris->playingChanged(_controller.isPlaying());
}

// A song is announced once it is heard: one that never starts (the
// service does not deliver it) is never said to be playing.
void DesktopServices::songHeard(boost::shared_ptr<ISong> const& song, NowPlayingLines const& lines) {
  if (_notifications) _notifications->songDisplayed(song);
  if (_nowPlayingFile) _nowPlayingFile->write(lines.title, lines.artist, lines.album);
}

void DesktopServices::share() {
  if (!_shareManager) return;
  boost::shared_ptr<ISong> const song = _controller.currentlyPlaying();
  if (!song) return;
  _shareManager->setSong(song);
  _shareManager->share();
}

QWidget* DesktopServices::createShortcutRecorders(QWidget* parent) {
  return _shortcuts ? new ShortcutRecorders(_shortcuts.get(), parent) : nullptr;
}

void DesktopServices::rate(int rating) {
  // Through the player, so that everyone showing the rating hears of it.
  _app->player()->ratePlayedSong(rating);
}

}  // namespace Tulk
