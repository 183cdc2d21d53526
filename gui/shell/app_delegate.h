// The program's start-up and its application-wide behaviour: registers the
// settings defaults, makes the main window and the preferences window with
// the menu bar, starts the core in order, keeps the sign-in button and the
// activity spinner in step with the service, counts launches, removes old
// account files and opens the preferences on the first run.
//
// main() calls setupDefaults() once the QApplication exists, then makes the
// one AppDelegate and runs applicationWillFinishLaunching and
// applicationDidFinishLaunching before the event loop.
//
// Thread safety: GUI thread only; the core's values reach it through the
// default executor.
#ifndef TULK_GUI_SHELL_APP_DELEGATE_H_
#define TULK_GUI_SHELL_APP_DELEGATE_H_

#include <QObject>
#include <QPointer>

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "core/base/signal_token.h"

class QAction;
class QMenuBar;
class QWidget;

namespace Tulk {

class App;
class EqualiserWindow;
class LastFmController;
class PlaybackBridge;
class LaunchAnnouncements;
class LaunchMemoryRelease;
class MainWindow;
class PreferencesWindow;
class SessionEvents;
class SettingsObserver;
class SongListController;
class SongTablePane;
class WhatsNewWindow;

class AppDelegate : public QObject {
  Q_OBJECT

 public:
  // The settings defaults the interface adds to the core's table.
  static Json::Value interfaceDefaults();

  // Before the interface: the application object (installed as the IApp
  // instance), the text locale, the defaults table.
  static void setupDefaults();

  // app: the started application object (App::instance() in the program).
  // sessionEvents: where screen lock and sleep come from (taken over when
  // it has no parent); null makes the D-Bus one.
  explicit AppDelegate(boost::shared_ptr<App> const& app, SessionEvents* sessionEvents = nullptr,
                       QObject* parent = nullptr);
  ~AppDelegate() override;

  // The one delegate of the running program; null before it is made.
  static AppDelegate* sharedDelegate();

  // Starts the core, wires the main window, opens the preferences when the
  // service is not signed in.
  void applicationWillFinishLaunching();
  // Launch count and announcements, the sign-in button and spinner, the
  // clean-up of old account files, the first-run preferences.
  void applicationDidFinishLaunching();

  MainWindow* mainWindow() const { return _mainWindow; }
  PreferencesWindow* preferencesWindow() const { return _preferences; }
  LastFmController* lastFmController() const { return _lastFm; }
  // Made when launching has finished; null before.
  EqualiserWindow* equaliserWindow() const { return _equaliser; }
  WhatsNewWindow* whatsNewWindow() const { return _whatsNew; }
  SettingsObserver* settings() const { return _settings; }
  // The song table's controller (the table, its search and count).
  SongListController* songList() const { return _songList; }
  SongTablePane* songTablePane() const { return _songTablePane; }
  SessionEvents* sessionEvents() const { return _sessionEvents; }
  QMenuBar* menuBar() const;
  // Menu items by object name ("playMenuItem", "refreshMenuItem", ...).
  QAction* menuItem(QString const& name) const;

  // The service's sign-in and sign-out.
  bool isLoggedIn() const;
  void connectOrDisconnect();
  // Refreshes the library unless a refresh is under way.
  void refreshList();
  void updateProgress();
  // Shows (on) or hides (off) the preferences window.
  void settingsPressed(bool on);
  // Re-applies the visual theme after the choice changed.
  void themeChanged();
  // Help > What's New: the What's New window, floating, to the front.
  void doShowWhatsNew();
  // The What's New window leaves the screen and Pellum's store page opens
  // in the default browser.
  void openPellumLink();
  // The scale the What's New document view takes for any scale asked for:
  // it stays at 102 %.
  static double documentViewWillChangeScale(double requested);

 signals:
  // After the theme choice changed; the look of the windows follows.
  void themeRefreshNeeded();
  // Edit > Copy: the song table copies its selection.
  void copyRequested();

 private:
  void buildMenus();
  void signInStateChanged(int state);
  void setUpSplitView();
  void countLaunch();
  void setUpListening();
  void setUpEqualiser();

  boost::shared_ptr<App> _app;
  SettingsObserver* _settings;
  SessionEvents* _sessionEvents;
  MainWindow* _mainWindow;
  PreferencesWindow* _preferences;
  WhatsNewWindow* _whatsNew;
  LaunchAnnouncements* _announcements;
  SongListController* _songList;
  SongTablePane* _songTablePane = nullptr;
  LastFmController* _lastFm;
  EqualiserWindow* _equaliser = nullptr;
  boost::shared_ptr<PlaybackBridge> _playbackBridge;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _playedSongConnection;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _googleStateConnection;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _refreshingConnection;
  LaunchMemoryRelease* _memoryRelease = nullptr;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _messageConnection;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_APP_DELEGATE_H_
