#include "gui/shell/app_delegate.h"

#include <memory>
#include <thread>

#include <boost/make_shared.hpp>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>

#include "gui/albums/album_view_controller.h"
#include "gui/desktop/shortcuts_controller.h"
#include "gui/look/image_tinting.h"
#include "gui/look/theme_change.h"
#include "gui/look/theme_manager.h"
#include "gui/prefs/equaliser_controller.h"
#include "gui/prefs/equaliser_window.h"
#include "gui/scrobbling/last_fm_controller.h"
#include "gui/scrobbling/last_fm_pane.h"
#include "gui/scrobbling/playback_bridge.h"
#include "gui/prefs/preferences_window.h"
#include "gui/shell/about_panel.h"
#include "gui/shell/account_file_cleanup.h"
#include "gui/shell/app.h"
#include "gui/desktop/dbus_session_events.h"
#include "gui/shell/launch_announcements.h"
#include "gui/shell/launch_counter.h"
#include "gui/shell/launch_memory_release.h"
#include "gui/shell/main_window.h"
#include "gui/common/scaled_document_view.h"
#include "gui/common/settings_observer.h"
#include "gui/sidebar/sidebar_pane.h"
#include "gui/shell/collection_panes.h"
#include "gui/sidebar/sidebar_pane_layout.h"
#include "gui/shell/whats_new_window.h"
#include "gui/table/search_field.h"
#include "gui/table/song_list_controller.h"
#include "gui/table/song_table_pane.h"
#include "gui/table/song_table_view.h"
#include "core/contracts/i_service.h"
#include "core/app/service_manager.h"
#include "core/contracts/url_opener.h"
#include "core/base/executor.h"
#include "core/base/global_locale.h"
#include "core/linux/settings_file_preferences.h"
#include "core/model/session_manager.h"
#include "core/model/i_player.h"
#include "core/model/i_playlist.h"
#include "core/model/song_array.h"
#include "core/playback/playback_controller.h"

namespace Tulk {

namespace {

AppDelegate* gSharedDelegate = nullptr;

char const kContactPage[] = "https://corvel.example.com/contact";
char const kPellumStorePage[] = "https://corvel.example.com/pellum/store";

}  // namespace

Json::Value AppDelegate::interfaceDefaults() {
  Json::Value table(Json::objectValue);
  // The global shortcuts in their stored form (key and modifiers).
  for (auto const& entry : ShortcutsController::defaults()) {
    table[entry.first] = static_cast<Json::Int64>(ShortcutsController::storedForm(entry.second));
  }
  // Copying the playing song to the clipboard is always there to share with.
  table["ShowShareButton"] = true;
  return table;
}

void AppDelegate::setupDefaults() {
  boost::shared_ptr<App> const& app = App::instance();
  Base::initGlobalLocale();
  app->settings().registerDefaults(interfaceDefaults());
}

AppDelegate::AppDelegate(boost::shared_ptr<App> const& app, SessionEvents* sessionEvents,
                         QObject* parent)
    : QObject(parent),
      _app(app),
      _settings(new SettingsObserver(app->settingsFile(), this)),
      _sessionEvents(sessionEvents ? sessionEvents : new DBusSessionEvents(this)),
      _mainWindow(new MainWindow(_settings)),
      _preferences(new PreferencesWindow(_settings)),
      _whatsNew(new WhatsNewWindow),
      _announcements(new LaunchAnnouncements(this)),
      _lastFm(new LastFmController(boost::shared_ptr<IKeychain>(), this)) {
  gSharedDelegate = this;
  if (!_sessionEvents->parent()) _sessionEvents->setParent(this);
  buildMenus();
  CollectionPanes const panes = installCollectionPanes(_mainWindow, _app, _settings);
  connect(_mainWindow, &MainWindow::settingsToggled, this, &AppDelegate::settingsPressed);
  connect(_mainWindow, &MainWindow::refreshRequested, this, &AppDelegate::refreshList);
  connect(_preferences, &PreferencesWindow::connectClicked, this,
          &AppDelegate::connectOrDisconnect);
  connect(_preferences, &PreferencesWindow::themeChanged, this, &AppDelegate::themeChanged);
  _whatsNew->documentView()->setScaleDelegate(&AppDelegate::documentViewWillChangeScale);
  connect(_whatsNew, &WhatsNewWindow::pellumLinkClicked, this, &AppDelegate::openPellumLink);
  // The song table, its search field and song count.
  SongTablePane* songs = new SongTablePane;
  SearchField* search = new SearchField;
  // The keyboard goes to the table (Space plays), not to the search field.
  songs->setFocusProxy(songs->table());
  _mainWindow->setSongTableWidget(songs);
  _mainWindow->setSearchField(search);
  _mainWindow->setSongCountWidget(songs->countLabel());
  _songList = new SongListController(app, *app->settingsFile(), songs, search, this);
  connect(this, &AppDelegate::copyRequested, _songList,
          &SongListController::copySelectionToClipboard);
  // A grouping chosen in the album browser filters the song table anew;
  // the browser then narrows to a strip beside the grouping's songs.
  connect(panes.albums, &AlbumViewController::searchRequested, _songList, [this] {
    _songList->search();
    _mainWindow->adjustCollection();
  });
  _preferences->setLastFmWidget(new LastFmPane(_lastFm));
  // The message the core shows in place of the song table.
  QPointer<MainWindow> window(_mainWindow);
  _messageConnection = _app->message().connect(
      [window](std::string const& text) {
        if (window) window->showErrorMessage(QString::fromStdString(text));
      },
      Base::defaultExecutor());
}

AppDelegate::~AppDelegate() {
  if (gSharedDelegate == this) gSharedDelegate = nullptr;
  _googleStateConnection.reset();
  _refreshingConnection.reset();
  _messageConnection.reset();
  _playedSongConnection.reset();
  if (_playbackBridge && PlaybackUiBridge::installed() == _playbackBridge) {
    PlaybackUiBridge::install(boost::shared_ptr<IPlaybackUiBridge>());
  }
  delete _whatsNew;
  delete _preferences;
  delete _mainWindow;
}

AppDelegate* AppDelegate::sharedDelegate() { return gSharedDelegate; }

QMenuBar* AppDelegate::menuBar() const { return _mainWindow->menuBar(); }

QAction* AppDelegate::menuItem(QString const& name) const {
  return _mainWindow->menuBar()->findChild<QAction*>(name);
}

void AppDelegate::buildMenus() {
  QMenuBar* bar = _mainWindow->menuBar();
  auto item = [this](QMenu* menu, QString const& title, char const* name,
                     QKeySequence const& keys) {
    QAction* action = menu->addAction(title);
    action->setObjectName(name);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::ApplicationShortcut);
    return action;
  };

  QMenu* tulk = bar->addMenu(tr("&Tulk"));
  QAction* about = item(tulk, tr("About Tulk"), "aboutMenuItem", QKeySequence());
  connect(about, &QAction::triggered, this, [this] { showAboutPanel(_mainWindow); });
  tulk->addSeparator();
  QAction* prefs = item(tulk, tr("Preferences..."), "preferencesMenuItem", QKeySequence("Ctrl+,"));
  connect(prefs, &QAction::triggered, this, [this] {
    _mainWindow->settingsButton()->setChecked(true);
    settingsPressed(true);
  });
  tulk->addSeparator();
  QAction* hide = item(tulk, tr("Hide Tulk"), "hideMenuItem", QKeySequence("Ctrl+H"));
  connect(hide, &QAction::triggered, _mainWindow, &QWidget::hide);
  QAction* quit = item(tulk, tr("Quit Tulk"), "quitMenuItem", QKeySequence("Ctrl+Q"));
  connect(quit, &QAction::triggered, qApp, &QApplication::quit);

  QMenu* edit = bar->addMenu(tr("&Edit"));
  QAction* copy = item(edit, tr("Copy"), "copyMenuItem", QKeySequence("Ctrl+C"));
  copy->setShortcutContext(Qt::WindowShortcut);
  connect(copy, &QAction::triggered, this, &AppDelegate::copyRequested);

  QMenu* controls = bar->addMenu(tr("&Controls"));
  item(controls, tr("Play"), "playMenuItem", QKeySequence(Qt::Key_Space))
      ->setShortcutContext(Qt::WindowShortcut);
  item(controls, tr("Next"), "nextMenuItem", QKeySequence("Ctrl+Right"));
  item(controls, tr("Previous"), "prevMenuItem", QKeySequence("Ctrl+Left"));
  controls->addSeparator();
  QAction* refresh = item(controls, tr("Refresh"), "refreshMenuItem", QKeySequence("Ctrl+R"));
  connect(refresh, &QAction::triggered, this, &AppDelegate::refreshList);

  QMenu* view = bar->addMenu(tr("&View"));
  QAction* fullScreen =
      item(view, tr("Enter Full Screen"), "fullScreenMenuItem", QKeySequence("Ctrl+Meta+F"));
  connect(fullScreen, &QAction::triggered, this, [this] {
    if (_mainWindow->isFullScreen())
      _mainWindow->showNormal();
    else
      _mainWindow->showFullScreen();
  });
  // The window's full-screen control: its picture in the theme's
  // full-screen button colour, or in its own colours where the theme has none.
  applyThemeNowAndOnChange(fullScreen, [fullScreen] {
    QColor const tint = ThemeManager::sharedManager().fullScreenButtonColor();
    fullScreen->setIcon(QIcon(QPixmap::fromImage(imageNamedTintWithColor(QStringLiteral("fullscreen"), tint))));
  });

  QMenu* window = bar->addMenu(tr("&Window"));
  QAction* minimize = item(window, tr("Minimize"), "minimizeMenuItem", QKeySequence("Ctrl+M"));
  connect(minimize, &QAction::triggered, _mainWindow, &QWidget::showMinimized);
  QAction* main = item(window, tr("Tulk"), "mainWindowMenuItem", QKeySequence("Ctrl+1"));
  connect(main, &QAction::triggered, _mainWindow, &MainWindow::bringToFront);
  item(window, tr("Equalizer"), "equaliserMenuItem", QKeySequence("Ctrl+Alt+E"))->setCheckable(true);

  QMenu* help = bar->addMenu(tr("&Help"));
  QAction* whatsNew = item(help, tr("What's New in Tulk"), "whatsNewMenuItem", QKeySequence());
  connect(whatsNew, &QAction::triggered, this, &AppDelegate::doShowWhatsNew);
  QAction* feedback = item(help, tr("Send Feedback"), "feedbackMenuItem", QKeySequence());
  connect(feedback, &QAction::triggered, this, [] { openUrl(kContactPage); });
  connect(_mainWindow->feedbackButton(), &QPushButton::clicked, this,
          [] { openUrl(kContactPage); });
}

void AppDelegate::applicationWillFinishLaunching() {
  _app->initialize();
  setUpListening();
  _mainWindow->setSessionEvents(_sessionEvents);
  _mainWindow->viewDidLoad();
  _songList->start();
  boost::shared_ptr<ServiceManager> const services = _app->serviceManager();
  boost::shared_ptr<IService> const google = services ? services->googlePlayService() : nullptr;
  if (google && google->stateSignal().lastValue() == 0) {
    _mainWindow->settingsButton()->setChecked(true);
    settingsPressed(true);
  }
}

void AppDelegate::applicationDidFinishLaunching() {
  _mainWindow->endProgress();
  setUpSplitView();
  countLaunch();
  _preferences->viewDidLoad();
  setUpEqualiser();

  boost::shared_ptr<ServiceManager> const services = _app->serviceManager();
  boost::shared_ptr<IService> const google = services ? services->googlePlayService() : nullptr;
  QPointer<AppDelegate> self(this);
  if (google) {
    _googleStateConnection = google->stateSignal().connect(
        [self](IService::State state) {
          if (self) self->signInStateChanged(int(state));
        },
        Base::defaultExecutor());
  }
  boost::shared_ptr<SessionManager> const sessions = _app->sessionManager();
  if (sessions) {
    _refreshingConnection = sessions->busy().connect(
        [self](bool) {
          if (self) self->updateProgress();
        },
        Base::defaultExecutor());
    // The launch's freed memory goes back once the library has been shown
    // and nothing has changed for a second.
    boost::shared_ptr<IPlaylist> const library = sessions->libraryPlaylist();
    _memoryRelease = new LaunchMemoryRelease(library ? library->songArray() : nullptr, 1000,
                                             LaunchMemoryRelease::allocatorRelease(), this);
  }

  // Old account files, only inside the program's own data folder.
  std::string const folder = _app->dataDirectory();
  std::thread([folder] { removeOldAccountFiles(folder); }).detach();

  if (!_settings->boolForKey("NotFirstRun")) {
    _settings->setBool("NotFirstRun", true);
    _preferences->showWindow();
  }
}

// The Last.fm controller hears of every song shown as playing and of the
// time listened, and of the program becoming active (a granted
// authorisation completes then).
void AppDelegate::setUpListening() {
  _playbackBridge = boost::make_shared<PlaybackBridge>(_lastFm);
  PlaybackUiBridge::install(_playbackBridge);
  QPointer<LastFmController> lastFm(_lastFm);
  if (boost::shared_ptr<IPlayer> const player = _app->player()) {
    _playedSongConnection = player->playedSong().connect(
        [lastFm](SongEntry const& entry) {
          if (lastFm) lastFm->setDisplayedSong(entry.song());
        },
        Base::defaultExecutor());
  }
  connect(qApp, &QGuiApplication::applicationStateChanged, _lastFm, [lastFm](Qt::ApplicationState state) {
    if (lastFm && state == Qt::ApplicationActive) lastFm->applicationDidBecomeActive();
  });
  _lastFm->appStarted();
}

// The equaliser panel over the main window, opened from the Window menu.
void AppDelegate::setUpEqualiser() {
  boost::shared_ptr<SettingsFilePreferences> const settings = _app->settingsFile();
  // An output without a volume of its own starts at the stored one: the
  // slider shows it (through the bridge) and the output takes it.
  boost::shared_ptr<PlaybackBridge> const bridge = _playbackBridge;
  auto controller = std::make_unique<EqualiserController>(
      settings, EqualiserController::playbackOutput(), EqualiserController::pulseDevices(),
      [bridge](float volume) {
        if (bridge) bridge->setVolumeSlider(volume);
        PlaybackController::instance()->setVolume(volume / 100.0f);
      });
  _equaliser = new EqualiserWindow(settings, std::move(controller), _mainWindow);
  QAction* toggle = menuItem(QStringLiteral("equaliserMenuItem"));
  if (toggle) {
    connect(toggle, &QAction::toggled, _equaliser, &EqualiserWindow::setWindowVisible);
    connect(_equaliser, &EqualiserWindow::windowVisibleChanged, toggle, &QAction::setChecked);
  }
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
  LaunchDecision const decision = decideLaunch(_settings->integerForKey("RunCount"),
                                               _settings->boolForKey("AppleRemoteVersionRan"));
  if (decision.showAnnouncement) _announcements->showAnnouncement(_mainWindow->settingsButton());
  _settings->setBool("AppleRemoteVersionRan", true);
  if (decision.showAnnouncement) return;
  _settings->setInteger("RunCount", decision.runCount);
  if (decision.feedback != LaunchDecision::NoFeedback) {
    _announcements->showFeedback(decision.feedback == LaunchDecision::LongFeedback,
                                 _mainWindow->feedbackButton());
  }
}

void AppDelegate::signInStateChanged(int state) {
  QPushButton* button = _preferences->connectButton();
  switch (state) {
    case 0:
      button->setText(tr("Log In"));
      button->setEnabled(true);
      break;
    case 1:
      button->setText(tr("Connecting..."));
      button->setEnabled(false);
      break;
    default:
      button->setText(tr("Log Out"));
      button->setEnabled(true);
      break;
  }
  updateProgress();
}

bool AppDelegate::isLoggedIn() const {
  boost::shared_ptr<ServiceManager> const services = _app->serviceManager();
  boost::shared_ptr<IService> const google = services ? services->googlePlayService() : nullptr;
  return google && google->stateSignal().lastValue() == 2;
}

void AppDelegate::connectOrDisconnect() {
  boost::shared_ptr<ServiceManager> const services = _app->serviceManager();
  boost::shared_ptr<IService> const google = services ? services->googlePlayService() : nullptr;
  if (!google) return;
  if (isLoggedIn())
    google->disconnect();
  else
    google->connect();
}

void AppDelegate::refreshList() {
  boost::shared_ptr<SessionManager> const sessions = _app->sessionManager();
  if (!sessions || sessions->busy().value()) return;
  _mainWindow->showErrorMessage(QString());
  sessions->refresh();
}

void AppDelegate::updateProgress() {
  boost::shared_ptr<SessionManager> const sessions = _app->sessionManager();
  boost::shared_ptr<ServiceManager> const services = _app->serviceManager();
  boost::shared_ptr<IService> const google = services ? services->googlePlayService() : nullptr;
  bool const busy = sessions && sessions->busy().value();
  bool const connecting = google && google->stateSignal().lastValue() == 1;
  if (busy || connecting)
    _mainWindow->startProgress();
  else
    _mainWindow->endProgress();
}

void AppDelegate::settingsPressed(bool on) {
  if (on) {
    _preferences->showWindow();
  } else {
    _preferences->hideWindow();
  }
}

void AppDelegate::doShowWhatsNew() {
  // Floating: above the other windows.
  _whatsNew->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  _whatsNew->show();
  _whatsNew->raise();
  _whatsNew->activateWindow();
}

void AppDelegate::openPellumLink() {
  _whatsNew->hide();
  openUrl(kPellumStorePage);
}

double AppDelegate::documentViewWillChangeScale(double) { return 1.02; }

void AppDelegate::themeChanged() {
  // The new theme is read again and every view repaints in it.
  applyVisualThemeChange();
  emit themeRefreshNeeded();
}

}  // namespace Tulk
