/*
 * Wires playback together in one constructor, whose order matters: the controller comes first,
 * because the widgets, the song table binding and the desktop services are all built on it. Menu
 * items and session events then run into the controller as slots, while its signals carry the play
 * title and the enabled state back to the menu. The connections and the song list are in place
 * before the controller starts, so nothing it emits on starting is missed. Later calls to
 * setSongList swap the binding alone.
 */
#include "gui/shell/playback_setup.h"

#include <cmath>

#include <QPointer>

#include "gui/scrobbling/playback_bridge.h"
#include "core/linux/playback_ui_bridge.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QPushButton>
#include <QToolButton>

#include "gui/controls/playback_widgets.h"
#include "gui/controls/playback_controls_controller.h"
#include "gui/controls/song_table_binding.h"
#include "gui/desktop/desktop_services.h"
#include "gui/look/album_art_view.h"
#include "gui/look/highlighting_text_field.h"
#include "gui/look/themed_backgrounds.h"
#include "gui/look/themed_button.h"
#include "gui/look/themed_slider.h"
#include "gui/prefs/preferences_window.h"
#include "gui/shell/app_delegate.h"
#include "gui/shell/main_window.h"
#include "gui/desktop/session_events.h"
#include "core/app/theme_manager.h"
#include "core/contracts/i_app.h"

namespace Tulk {
namespace {

// Not an owning pointer: the constructor sets it and the destructor clears it.
PlaybackSetup* gInstance = nullptr;

}  // namespace

PlaybackSetup::PlaybackSetup(AppDelegate& delegate, boost::shared_ptr<IApp> const& app)
    : QObject(&delegate) {
  gInstance = this;
  MainWindow* const window = delegate.mainWindow();
  _controller = new PlaybackControlsController(app, ControlsHooks::real(), this);
  _bar = new PlaybackWidgets(_controller, window);
  // A child widget would appear together with its window unless hidden explicitly. The bar itself
  // stays out of sight; its widgets are handed to the window one by one below.
  _bar->hide();
  if (app->themeManager()) _bar->setCoreTheme(app->themeManager()->theme());

  window->setTransportButtons(_bar->prevButton(), _bar->playButton(), _bar->nextButton());
  window->setNowPlayingLines(_bar->songTitle(), _bar->songAlbumArtist());
  connect(_bar, &PlaybackWidgets::nowPlayingLinesChanged, window, &MainWindow::resizeTopViews);
  window->setTimeControls(_bar->songElapsed(), _bar->positionSlider(), _bar->songRemaining());
  window->setVolumeHolder(_bar->volumeHolder());
  window->setShareButton(_bar->shareButton());
  window->setAlbumArtWidget(_bar->albumArt());
  window->setAlbumArtTitleWidget(new NowPlayingCaption);
  // Shuffle and repeat sit in the bottom bar, after the refresh button.
  if (auto* const bottom = qobject_cast<QBoxLayout*>(window->refreshButton()->parentWidget()->layout())) {
    // Both buttons go in at the same index, so the second pushes the first to the right. With
    // refresh at 1, repeat goes in at 2, then shuffle takes 2 and repeat moves to 3: refresh,
    // shuffle, repeat. With any other kind of layout the cast gives null and neither is placed
    // here.
    int const at = bottom->indexOf(window->refreshButton()) + 1;
    bottom->insertWidget(at, _bar->repeatButton());
    bottom->insertWidget(at, _bar->shuffleButton());
  }

  PlaybackControlsController* const controller = _controller;
  // The output device's own volume shows on the volume slider.
  if (auto const bridge = boost::dynamic_pointer_cast<PlaybackBridge>(PlaybackUiBridge::installed())) {
    // The bridge keeps this callback and may call it after the controller is gone; the guarded
    // pointer then turns the call into nothing. Rounding to nearest keeps 49.6 at 50, where a
    // plain cast would give 49.
    QPointer<PlaybackControlsController> const target(controller);
    bridge->setVolumeSliderTarget([target](float value) {
      if (target) target->setVolumeSliderValue(static_cast<int>(std::lround(value)));
    });
  }
  if (QAction* const play = delegate.menuItem(QStringLiteral("playMenuItem"))) {
    connect(play, &QAction::triggered, controller, &PlaybackControlsController::togglePlay);
    connect(controller, &PlaybackControlsController::playMenuTitleChanged, play, &QAction::setText);
  }
  for (char const* name : {"nextMenuItem", "prevMenuItem"}) {
    QAction* const item = delegate.menuItem(QLatin1String(name));
    if (!item) continue;
    // Disabled until the controller reports through transportEnabledChanged that there is
    // something to skip to.
    item->setEnabled(false);
    // The direction is worked out once from the item's first letter and captured by value, as the
    // lambda outlives the loop.
    bool const next = name[0] == 'n';
    connect(item, &QAction::triggered, controller, [controller, next]() {
      if (next) {
        controller->next();
      } else {
        controller->prev();
      }
    });
    connect(controller, &PlaybackControlsController::transportEnabledChanged, item, &QAction::setEnabled);
  }
  if (SessionEvents* const events = delegate.sessionEvents()) {
    connect(events, &SessionEvents::screenLocked, controller, &PlaybackControlsController::screenLocked);
    connect(events, &SessionEvents::willSleep, controller, &PlaybackControlsController::willSleep);
  }
  setSongList(delegate.songList());
  _controller->start();

  // Without a taskbar entry the window is a tool window; the tray brings it
  // back.
  if (app->preferences().boolForKey("statusbarMode")) window->setWindowFlag(Qt::Tool, true);
  DesktopServices::Hooks hooks;
  hooks.showMainWindow = [window]() { window->bringToFront(); };
  hooks.showInTaskbar = [window]() {
    // Read before the flag changes, because Qt hides a window whose flags are set. A window that
    // was visible has to be shown again, and one hidden in the tray stays hidden.
    bool const visible = window->isVisible();
    window->setWindowFlag(Qt::Tool, false);
    if (visible) window->show();
  };
  hooks.quit = []() { QApplication::quit(); };
  _services = new DesktopServices(app, *_controller, hooks, this);
  _services->start();
  connect(_bar, &PlaybackWidgets::shareClicked, _services, &DesktopServices::share);
  if (PreferencesWindow* const preferences = delegate.preferencesWindow()) {
    preferences->setShortcutsWidget(_services->createShortcutRecorders(nullptr));
  }
}

PlaybackSetup::~PlaybackSetup() {
  // If another set-up has been made since, the pointer names that one and is left alone.
  if (gInstance == this) gInstance = nullptr;
  // These go before the controller they use, which is a child of this object and is deleted
  // afterwards by QObject's destructor.
  delete _songTable;
  delete _services;
  delete _bar;
}

PlaybackSetup* PlaybackSetup::instance() { return gInstance; }

void PlaybackSetup::setSongList(SongListController* songs) {
  // The old binding goes before the new one is made, so the controller is not bound to two lists
  // at once. A null list leaves the controls unbound.
  delete _songTable;
  _songTable = songs ? new SongTableBinding(_controller, songs) : nullptr;
}

}  // namespace Tulk
