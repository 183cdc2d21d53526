#include "gui/shell/app_delegate.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QDialog>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <cmath>
#include <memory>

#include "core/app/theme_manager.h"
#include "core/base/background_executor.h"
#include "core/base/executor.h"
#include "core/base/global_locale.h"
#include "core/contracts/i_service.h"
#include "core/contracts/settings_keys.h"
#include "core/linux/app_message.h"
#include "core/linux/playback_ui_bridge.h"
#include "core/linux/settings_file_preferences.h"
#include "core/model/i_player.h"
#include "core/model/i_playlist.h"
#include "core/model/session_manager.h"
#include "core/model/song_array.h"
#include "core/playback/playback_controller.h"
#include "gui/albums/album_view_controller.h"
#include "gui/common/gui_connection.h"
#include "gui/common/scaled_document_view.h"
#include "gui/common/settings_observer.h"
#include "gui/common/web_address.h"
#include "gui/controls/playback_controls_controller.h"
#include "gui/controls/song_table_binding.h"
#include "gui/controls/top_bar.h"
#include "gui/desktop/dbus_session_events.h"
#include "gui/desktop/desktop_services.h"
#include "gui/desktop/qt_tray_icon.h"
#include "gui/desktop/session_events.h"
#include "gui/desktop/shortcuts_controller.h"
#include "gui/look/album_art_view.h"
#include "gui/look/highlighting_text_field.h"
#include "gui/look/image_tinting.h"
#include "gui/look/theme_change.h"
#include "gui/look/theme_manager.h"
#include "gui/look/themed_backgrounds.h"
#include "gui/look/themed_button.h"
#include "gui/look/themed_slider.h"
#include "gui/prefs/equaliser_controller.h"
#include "gui/prefs/equaliser_window.h"
#include "gui/prefs/preferences_window.h"
#include "gui/prefs/recently_added_follower.h"
#include "gui/prefs/sign_in_controller.h"
#include "gui/scrobbling/last_fm_controller.h"
#include "gui/scrobbling/last_fm_pane.h"
#include "gui/scrobbling/playback_bridge.h"
#include "gui/shell/about_panel.h"
#include "gui/shell/account_file_cleanup.h"
#include "gui/shell/app.h"
#include "gui/shell/collection_panes.h"
#include "gui/shell/launch_announcements.h"
#include "gui/shell/launch_counter.h"
#include "gui/shell/launch_memory_release.h"
#include "gui/shell/main_window.h"
#include "gui/shell/whats_new_window.h"
#include "gui/sidebar/playlist_manager.h"
#include "gui/shell/window_state_keeper.h"
#include "gui/sidebar/sidebar_pane_layout.h"
#include "gui/table/search_field.h"
#include "gui/table/song_list_controller.h"
#include "gui/table/song_table_pane.h"
#include "gui/table/song_table_view.h"

namespace Tulk {

namespace {

char const kContactPage[] = "https://corvel.example.com/contact";
char const kPellumStorePage[] = "https://corvel.example.com/pellum/store";

// The themes read their name from this application's settings, and the
// stored theme (its application palette too) holds from before the first
// window is made.
boost::shared_ptr<App> const& withThemeFromSettings(boost::shared_ptr<App> const& app) {
  boost::weak_ptr<App> const weak = app;
  ThemeManager::setThemeNameSource([weak]() {
    boost::shared_ptr<App> const owner = weak.lock();
    if (!owner) return QString();
    boost::optional<std::string> const name = owner->settings().stringForKey(kVisualThemeKey);
    return name ? QString::fromStdString(*name) : QString();
  });
  applyVisualThemeChange();
  return app;
}

}  // namespace

Json::Value AppDelegate::interfaceDefaults() {
  Json::Value table(Json::objectValue);
  // The global shortcuts in their stored form (key and modifiers).
  for (auto const& entry : ShortcutsController::defaults()) {
    table[entry.first] = static_cast<Json::Int64>(ShortcutsController::storedForm(entry.second));
  }
  // Copying the playing song to the clipboard is always there to share with.
  table[kShowShareButtonKey] = true;
  return table;
}

void AppDelegate::setupDefaults(boost::shared_ptr<App> const& app) {
  Base::initGlobalLocale();
  app->settings().registerDefaults(interfaceDefaults());
}

AppDelegate::AppDelegate(boost::shared_ptr<App> const& app, SessionEvents* sessionEvents,
                         QObject* parent)
    : QObject(parent),
      _app(withThemeFromSettings(app)),
      _settings(new SettingsObserver(app->settingsFile(), this)),
      _sessionEvents(sessionEvents ? sessionEvents : new DBusSessionEvents(this)),
      _mainWindow(new MainWindow),
      _menu(MainMenu::build(_mainWindow->menuBar())),
      _announcements(new LaunchAnnouncements(this)),
      _lastFm(new LastFmController(app->keychain(), this)),
      _signIn(new SignInController(this)) {
  if (!_sessionEvents->parent()) _sessionEvents->setParent(this);
  connectMenu();
  // The settings toggle shows and hides the preferences (made on its first
  // show; hiding what was never made does nothing).
  connect(_mainWindow, &MainWindow::settingsToggled, this, [this](bool visible) {
    if (visible || _preferences) preferencesWindow()->setWindowVisible(visible);
  });
  connect(_mainWindow, &MainWindow::refreshRequested, _signIn, &SignInController::refresh);
  connect(_signIn, &SignInController::refreshStarting, _mainWindow, &MainWindow::showSongTable);
  connect(_mainWindow->feedbackButton(), &QPushButton::clicked, this,
          [this] { openWebAddress(kContactPage, _mainWindow); });

  // The album browser's double click plays the grouping's songs from the
  // first (a random one when shuffling), as the playback controls start
  // the shown list; before the controls exist, the core plays the current
  // playlist's first song.
  boost::weak_ptr<App> const weakApp = _app;
  _collection = new CollectionPanes(_mainWindow, _app, _settings, [this, weakApp] {
    if (_controls) {
      _controls->playFirstForced(true);
    } else if (boost::shared_ptr<App> const app = weakApp.lock()) {
      app->playFirstOfCurrentPlaylist();
    }
  }, this);
  setUpTopBar();
  setUpSongTable();
  _windowState = new WindowStateKeeper(_settings, _mainWindow,
                                       _songTablePane->table()->horizontalHeader(), this);
  // The message the core shows in place of the song table; one about
  // playback shows above the table instead, so that another song can be
  // chosen meanwhile.
  MainWindow* const window = _mainWindow;
  _messageConnection =
      connectOnGuiThread(_app->message(), window, [window](AppMessage const& message) {
        QString const text = QString::fromStdString(message.text);
        if (text.isEmpty()) {
          window->showPlaybackNotice(QString());
          window->showSongTable();
        } else if (message.aboutPlayback) {
          window->showPlaybackNotice(text);
        } else {
          window->showPlaybackNotice(QString());
          window->showErrorMessage(text);
        }
      });
  // The notes beside the song table; the application decides which stay
  // away once closed.
  _noticeConnection = connectOnGuiThread(_app->notice(), window, [window](std::string const& text) {
    window->showNotice(QString::fromStdString(text));
  });
  connect(window, &MainWindow::noticeClosed, this, [this] { _app->closeNotes(); });
}

AppDelegate::~AppDelegate() {
  ThemeManager::setThemeNameSource(nullptr);
  _messageConnection.reset();
  _noticeConnection.reset();
  _playedSongConnection.reset();
  if (_playbackBridge && PlaybackUiBridge::installed() == _playbackBridge) {
    PlaybackUiBridge::install(boost::shared_ptr<IPlaybackUiBridge>());
  }
  // The playback controls' users before the controls.
  delete _songTableBinding;
  delete _desktop;
  delete _topBar;
  delete _controls;
  delete _collection;
  delete _whatsNew;
  delete _preferences;
  delete _mainWindow;
}

void AppDelegate::connectMenu() {
  connect(_menu.about, &QAction::triggered, this, &AppDelegate::showAbout);
  connect(_menu.preferences, &QAction::triggered, this, [this] { preferencesWindow()->showWindow(); });
  connect(_menu.hide, &QAction::triggered, this, &AppDelegate::hideProgramWindows);
  connect(_menu.quit, &QAction::triggered, qApp, &QApplication::quit);
  connect(_menu.refresh, &QAction::triggered, _signIn, &SignInController::refresh);
  _mainWindow->setFullScreenAction(_menu.fullScreen);
  _mainWindow->setFindAction(_menu.find);
  // The window's full-screen control: its picture in the theme's
  // full-screen button colour, or in its own colours where the theme has none.
  QAction* const fullScreen = _menu.fullScreen;
  applyThemeNowAndOnChange(fullScreen, [fullScreen] {
    QColor const tint = ThemeManager::sharedManager().fullScreenButtonColor();
    fullScreen->setIcon(QIcon(QPixmap::fromImage(imageNamedTintWithColor(QStringLiteral("fullscreen"), tint))));
  });
  connect(_menu.minimize, &QAction::triggered, _mainWindow, &QWidget::showMinimized);
  connect(_menu.mainWindow, &QAction::triggered, _mainWindow, &MainWindow::bringToFront);
  connect(_menu.whatsNew, &QAction::triggered, this, &AppDelegate::doShowWhatsNew);
  connect(_menu.feedback, &QAction::triggered, this,
          [this] { openWebAddress(kContactPage, _mainWindow); });
  // Play, Next and Previous follow the playback controls once they exist;
  // until then there is nothing to skip to.
  _menu.next->setEnabled(false);
  _menu.previous->setEnabled(false);
}

// The top bar across the window; the playback widgets that sit elsewhere
// go to their places: the shuffle and repeat buttons into the bottom bar,
// the album art into the sidebar pane. They act once the playback controls
// exist (setUpPlaybackControls).
void AppDelegate::setUpTopBar() {
  _topBar = new TopBar(_settings);
  _mainWindow->setTopBar(_topBar);
  _mainWindow->setShuffleAndRepeatButtons(_topBar->shuffleButton(), _topBar->repeatButton());
  _mainWindow->setAlbumArtWidget(_topBar->albumArt());
  _mainWindow->setAlbumArtTitleWidget(new NowPlayingCaption);
}

// The song table, its search field (in the top bar) and song count.
void AppDelegate::setUpSongTable() {
  SongTablePane* songs = new SongTablePane;
  SearchField* search = new SearchField;
  // The keyboard goes to the table (Space plays), not to the search field.
  songs->setFocusProxy(songs->table());
  _mainWindow->setSongTableWidget(songs);
  _topBar->setSearchField(search);
  _mainWindow->setSongCountWidget(songs->countLabel());
  songs->setSearchField(search);
  _songTablePane = songs;
  _songList = new SongListController(_app, *_settings, this);
  _songList->setView(songs);
  connect(_menu.copy, &QAction::triggered, _songList,
          &SongListController::copySelectionToClipboard);
  // A grouping chosen in the album browser filters the song table anew;
  // the browser then asks to narrow to a strip beside the grouping's songs
  // (through the collection panes).
  connect(_collection->albums(), &AlbumViewController::searchRequested, _songList,
          [this] { _songList->search(); });
}

void AppDelegate::applicationWillFinishLaunching() {
  // The program starts the core before it makes the delegate, so that the
  // stored library is read while the windows are made; the sidebar, made
  // after, then sets up here.
  if (!_app->sessionManager()) {
    _app->initialize();
  } else {
    _collection->sidebar()->setupCategories();
  }
  // The core has made the playback controller's output now.
  _playback = _app->playbackController();
  setUpListening();
  _mainWindow->viewDidLoad();
  _collection->start();
  _songList->start();
  setUpPlaybackControls();
  setUpDesktopServices();
  // The window's size and place and the song table's columns as the last
  // run left them, once the window's kind is settled (a tool window without
  // a taskbar entry) and before it first shows.
  _windowState->restore();
  boost::shared_ptr<IService> const google = SignInController::musicService(*_app);
  if (google && google->stateSignal().lastValue() == IService::Disconnected) {
    preferencesWindow()->showWindow();
  }
}

void AppDelegate::applicationDidFinishLaunching() {
  _mainWindow->endProgress();
  setUpSplitView();
  countLaunch();
  _launched = true;
  if (_preferences) _preferences->viewDidLoad();
  setUpEqualiser();

  // The sign-in button and the spinner follow the service and the library
  // from now on. A sign-out has stopped the player when it played the
  // account's songs; their cover goes with them.
  MainWindow* const window = _mainWindow;
  connect(_signIn, &SignInController::spinnerTurningChanged, window, [window](bool turning) {
    if (turning)
      window->startProgress();
    else
      window->endProgress();
  });
  connect(_signIn, &SignInController::signedOut, this, [this] {
    if (_controls) _controls->clearAlbumArtWhenStopped();
  });
  boost::shared_ptr<SessionManager> const sessions = _app->sessionManager();
  _signIn->start(SignInController::musicService(*_app), sessions);
  // What the preferences say Recently Added holds shows at once.
  new RecentlyAddedFollower(*_settings, RecentlyAddedFollower::sessionPlaylists(sessions), this);
  if (sessions) {
    // The launch's freed memory goes back once the library has been shown
    // and nothing has changed for a second.
    boost::shared_ptr<IPlaylist> const library = sessions->libraryPlaylist();
    _memoryRelease = new LaunchMemoryRelease(library ? library->songArray() : nullptr, 1000,
                                             LaunchMemoryRelease::allocatorRelease(), this);
  }

  // Old account files, only inside the program's own data folder.
  std::string const folder = _app->dataDirectory();
  Base::BackgroundExecutor::instance().addTask([folder] { removeOldAccountFiles(folder); });

  openPreferencesOnFirstRun();
}

void AppDelegate::openPreferencesOnFirstRun() {
  if (LaunchCounter(*_settings).takeFirstRun()) preferencesWindow()->showWindow();
}

PreferencesWindow* AppDelegate::preferencesWindow() {
  if (_preferences) return _preferences;
  _preferences = new PreferencesWindow(_settings);
  // The settings toggle follows the window however it comes and goes
  // (menu, start-up, its close button).
  QPushButton* const toggle = _mainWindow->settingsButton();
  connect(_preferences, &PreferencesWindow::windowVisibleChanged, toggle, [toggle](bool visible) {
    QSignalBlocker const quiet(toggle);
    toggle->setChecked(visible);
  });
  _preferences->bindSignIn(_signIn);
  connect(_preferences, &PreferencesWindow::themeChanged, this, &AppDelegate::themeChanged);
  _preferences->setLastFmWidget(new LastFmPane(_lastFm));
  // The global shortcuts are registered from the start; their recorders
  // only show them.
  if (_desktop) _preferences->setShortcutsWidget(_desktop->createShortcutRecorders(nullptr));
  if (_launched) _preferences->viewDidLoad();
  return _preferences;
}

WhatsNewWindow* AppDelegate::whatsNewWindow() {
  if (_whatsNew) return _whatsNew;
  _whatsNew = new WhatsNewWindow;
  _whatsNew->documentView()->setScaleDelegate(&AppDelegate::documentViewWillChangeScale);
  connect(_whatsNew, &WhatsNewWindow::pellumLinkClicked, this, &AppDelegate::openPellumLink);
  return _whatsNew;
}

// The Last.fm controller hears of every song heard playing and of the
// time listened, and of the program becoming active (a granted
// authorisation completes then).
void AppDelegate::setUpListening() {
  _playbackBridge = boost::make_shared<PlaybackBridge>(_lastFm);
  PlaybackUiBridge::install(_playbackBridge);
  LastFmController* const lastFm = _lastFm;
  if (boost::shared_ptr<IPlayer> const player = _app->player()) {
    // Told once the song is heard: a song that never starts is never
    // reported as playing now.
    _playedSongConnection = connectOnGuiThread(
        player->soundingSong(), lastFm,
        [lastFm](SongEntry const& entry) { lastFm->setDisplayedSong(entry.song()); });
  }
  connect(qApp, &QGuiApplication::applicationStateChanged, _lastFm,
          [lastFm](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) lastFm->applicationDidBecomeActive();
          });
  _lastFm->appStarted();
}

// The playback controls behind the top bar's widgets; the Controls menu's
// items, the screen-lock and sleep notices, the output device's volume;
// then the controls start and bind to the song table.
void AppDelegate::setUpPlaybackControls() {
  _controls = new PlaybackControlsController(_app, *_settings, ControlsHooks::real(_playback));
  if (_app->themeManager()) _topBar->setCoreTheme(_app->themeManager()->theme());
  _controls->setView(_topBar);

  PlaybackControlsController* const controls = _controls;
  // The output device's own volume shows on the volume slider.
  QPointer<PlaybackControlsController> const target(controls);
  _playbackBridge->setVolumeSliderTarget([target](float value) {
    if (target) target->setVolumeSliderValue(static_cast<int>(std::lround(value)));
  });
  connect(_menu.play, &QAction::triggered, controls, &PlaybackControlsController::togglePlay);
  connect(controls, &PlaybackControlsController::playMenuTitleChanged, _menu.play,
          &QAction::setText);
  connect(_menu.next, &QAction::triggered, controls, &PlaybackControlsController::next);
  connect(_menu.previous, &QAction::triggered, controls, &PlaybackControlsController::prev);
  for (QAction* const item : {_menu.next, _menu.previous}) {
    connect(controls, &PlaybackControlsController::transportEnabledChanged, item,
            &QAction::setEnabled);
  }
  connect(_sessionEvents, &SessionEvents::screenLocked, controls,
          &PlaybackControlsController::screenLocked);
  connect(_sessionEvents, &SessionEvents::willSleep, controls,
          &PlaybackControlsController::willSleep);
  _songTableBinding = new SongTableBinding(controls, _songList, _songTablePane->table());
  _controls->start();
}

// The media player on the session bus, notifications, the tray, the global
// shortcuts (their recorders in the preferences), sharing, the now-playing
// file.
void AppDelegate::setUpDesktopServices() {
  MainWindow* const window = _mainWindow;
  // Without a taskbar entry the window is a tool window; the tray brings it
  // back.
  if (_settings->boolForKey(kStatusBarModeKey)) window->setWindowFlag(Qt::Tool, true);
  DesktopServices::Hooks hooks;
  hooks.showMainWindow = [window]() { window->bringToFront(); };
  hooks.showInTaskbar = [window]() { window->showInTaskbar(); };
  hooks.quit = []() { QApplication::quit(); };
  _desktop = new DesktopServices(_app, *_settings, *_controls, hooks);
  _desktop->start();
  connect(_topBar, &TopBar::shareClicked, _desktop, &DesktopServices::share);
  if (_preferences) _preferences->setShortcutsWidget(_desktop->createShortcutRecorders(nullptr));
}

// The equaliser's controller starts now: the output takes the stored
// device, and an output without a volume of its own starts at the stored
// one (the slider shows it through the bridge). Its panel over the main
// window is made when the Window menu first opens it.
void AppDelegate::setUpEqualiser() {
  boost::shared_ptr<PlaybackBridge> const bridge = _playbackBridge;
  boost::shared_ptr<PlaybackController> const playback = _playback;
  _equaliserController = std::make_unique<EqualiserController>(
      *_settings, EqualiserController::playbackOutput(playback),
      EqualiserController::pulseDevices(),
      [bridge, playback](float volume) {
        if (bridge) bridge->setVolumeSlider(volume);
        if (playback) playback->setVolume(volume / 100.0f);
      });
  _equaliserController->start();
  connect(_menu.equaliser, &QAction::toggled, this, [this](bool visible) {
    if (visible || _equaliser) equaliserWindow()->setWindowVisible(visible);
  });
}

EqualiserWindow* AppDelegate::equaliserWindow() {
  if (_equaliser) return _equaliser;
  _equaliser = new EqualiserWindow(*_settings, std::move(_equaliserController), _mainWindow);
  connect(_equaliser, &EqualiserWindow::windowVisibleChanged, _menu.equaliser,
          &QAction::setChecked);
  return _equaliser;
}

void AppDelegate::setUpSplitView() {
  QSplitter* split = _mainWindow->mainSplitView();
  QList<int> sizes = split->sizes();
  if (!sizes.isEmpty() && sizes[0] > kSidebarMaximumWidth) {
    int const total = sizes[0] + (sizes.size() > 1 ? sizes[1] : 0);
    split->setSizes({int(kSidebarMaximumWidth), total - int(kSidebarMaximumWidth)});
  }
}

void AppDelegate::countLaunch() {
  LaunchDecision const decision = LaunchCounter(*_settings).countLaunch();
  if (decision.showAnnouncement) {
    _announcements->showAnnouncement(_mainWindow->settingsButton());
  } else if (decision.feedback != LaunchDecision::NoFeedback) {
    _announcements->showFeedback(decision.feedback == LaunchDecision::LongFeedback,
                                 _mainWindow->feedbackButton());
  }
}

void AppDelegate::showAbout() {
  if (_about) {
    _about->raise();
    _about->activateWindow();
    return;
  }
  _about = showAboutPanel(_mainWindow);
}

void AppDelegate::hideProgramWindows() {
  if (_preferences && _preferences->windowVisible()) _preferences->setWindowVisible(false);
  if (_equaliser && _equaliser->windowVisible()) _equaliser->setWindowVisible(false);
  if (_about) _about->close();
  if (_whatsNew) _whatsNew->hide();
  _mainWindow->hide();
}

void AppDelegate::leaveForQuit() {
  hideProgramWindows();
  if (_desktop) {
    if (QtTrayIcon* const tray = _desktop->playPauseTrayIcon()) tray->setVisible(false);
    if (QtTrayIcon* const tray = _desktop->appTrayIcon()) tray->setVisible(false);
  }
  if (_playback) _playback->pause();
}

void AppDelegate::doShowWhatsNew() { whatsNewWindow()->showFloatingOver(_mainWindow); }

void AppDelegate::openPellumLink() {
  _whatsNew->hide();
  openWebAddress(kPellumStorePage, _mainWindow);
}

double AppDelegate::documentViewWillChangeScale(double) { return 1.02; }

void AppDelegate::themeChanged() {
  // The new theme is read again and every view repaints in it.
  applyVisualThemeChange();
}

}  // namespace Tulk
