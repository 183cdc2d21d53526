// The one place where the program's interface is built and wired. It makes
// every window and controller in a fixed order, hands each what it needs
// (the application object, the settings, the menu's items, the other
// controllers), and starts them as the core comes up:
//
//   constructor                      windows, menu bar, top bar, song table,
//                                    sidebar, album browser, Last.fm controller
//   applicationWillFinishLaunching   the core's start-up (or, when it has
//                                    started already, the sidebar's), then
//                                    the window,
//                                    the song table, the playback controls
//                                    and the desktop services on it; the
//                                    window's frame and the song table's
//                                    columns as the last run left them; the
//                                    preferences when signed out
//   applicationDidFinishLaunching    launch count and announcements, the
//                                    equaliser, the sign-in button and
//                                    spinner, the clean-up of old account
//                                    files, the first-run preferences
//
// The preferences, What's New and equaliser windows, which a signed-in start
// does not show, are made the first time they are asked for; the equaliser's
// controller starts at launch all the same (it sets the output and volume).
//
// It also carries the application-wide actions of the menus and buttons
// (the preferences, What's New, the theme); signing in and out and the
// refresh are the sign-in controller's, which it connects to the
// preferences' button, the menu, the window's spinner and the controls.
//
// main() calls setupDefaults() once the QApplication exists, starts the
// core (the application object's initialize: the stored library is read
// while the windows are made), then makes the one AppDelegate and runs the
// two launching steps before the event loop.
//
// Thread safety: GUI thread only; the core's values reach it through the
// default executor.
#ifndef TULK_GUI_SHELL_APP_DELEGATE_H_
#define TULK_GUI_SHELL_APP_DELEGATE_H_

#include <QObject>
#include <QPointer>

#include <memory>

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "core/base/signal_token.h"
#include "gui/shell/main_menu.h"

class QDialog;

namespace Tulk {

class App;
class CollectionPanes;
class DesktopServices;
class EqualiserController;
class EqualiserWindow;
class LastFmController;
class LaunchAnnouncements;
class LaunchMemoryRelease;
class MainWindow;
class PlaybackBridge;
class PlaybackController;
class PlaybackControlsController;
class PreferencesWindow;
class SessionEvents;
class SettingsObserver;
class SignInController;
class SongListController;
class SongTableBinding;
class SongTablePane;
class TopBar;
class WhatsNewWindow;
class WindowStateKeeper;

class AppDelegate : public QObject {
  Q_OBJECT

 public:
  // The settings defaults the interface adds to the core's table.
  static Json::Value interfaceDefaults();

  // Before the interface: the text locale and the defaults table in the
  // application object's settings.
  static void setupDefaults(boost::shared_ptr<App> const& app);

  // app: the application object, not started yet (App::instance() in the
  // program). sessionEvents: where screen lock and sleep come from (taken
  // over when it has no parent); null makes the D-Bus one.
  explicit AppDelegate(boost::shared_ptr<App> const& app, SessionEvents* sessionEvents = nullptr,
                       QObject* parent = nullptr);
  ~AppDelegate() override;

  // Starts the core unless it has started already, and the parts that
  // follow it; opens the preferences
  // when the service is not signed in.
  void applicationWillFinishLaunching();
  // Launch count and announcements, the equaliser, the sign-in button and
  // spinner, the clean-up of old account files, the first-run preferences.
  void applicationDidFinishLaunching();
  // The last launch step: the preferences open on the program's first run
  // ("NotFirstRun" is set then).
  void openPreferencesOnFirstRun();

  MainWindow* mainWindow() const { return _mainWindow; }
  MainMenu const& menu() const { return _menu; }
  // The preferences and What's New windows are made the first time they are
  // asked for (a signed-in start shows neither), as the menu asks.
  PreferencesWindow* preferencesWindow();
  WhatsNewWindow* whatsNewWindow();
  SettingsObserver* settings() const { return _settings; }
  CollectionPanes* collectionPanes() const { return _collection; }
  // Made when launching is about to finish; null before.
  PlaybackControlsController* playbackControls() const { return _controls; }
  // The top bar with the playback widgets; they act once the controls exist.
  TopBar* topBar() const { return _topBar; }
  DesktopServices* desktopServices() const { return _desktop; }
  // Keeps the window's frame and the song table's columns between runs.
  WindowStateKeeper* windowState() const { return _windowState; }

  // Re-applies the visual theme after the choice changed.
  void themeChanged();
  // Tulk > Hide Tulk: every window of the program leaves the screen (the
  // preferences and the equaliser fade out as their close buttons make
  // them, the About panel is dismissed); the program keeps running.
  void hideProgramWindows();
  // Quitting: every window and tray icon leaves the screen and the sound
  // stops, while the program still waits a moment for the music service
  // (QuitSequence).
  void leaveForQuit();
  // Tulk > About Tulk.
  void showAbout();
  // Help > What's New: the What's New window, floating, to the front.
  void doShowWhatsNew();
  // The What's New window leaves the screen and Pellum's store page opens
  // in the default browser.
  void openPellumLink();
  // The scale the What's New document view takes for any scale asked for:
  // it stays at 102 %.
  static double documentViewWillChangeScale(double requested);

 private:
  void connectMenu();
  void setUpTopBar();
  void setUpSongTable();
  void setUpListening();
  void setUpPlaybackControls();
  void setUpDesktopServices();
  void setUpEqualiser();
  EqualiserWindow* equaliserWindow();
  void setUpSplitView();
  void countLaunch();

  boost::shared_ptr<App> const _app;
  SettingsObserver* const _settings;
  SessionEvents* const _sessionEvents;
  MainWindow* const _mainWindow;
  MainMenu const _menu;
  PreferencesWindow* _preferences = nullptr;
  WhatsNewWindow* _whatsNew = nullptr;
  // applicationDidFinishLaunching has run: a window made from now on sets
  // itself up at once.
  bool _launched = false;
  LaunchAnnouncements* const _announcements;
  LastFmController* const _lastFm;
  SignInController* const _signIn;
  SongListController* _songList = nullptr;
  // The song table's pane; the main window owns it.
  SongTablePane* _songTablePane = nullptr;
  CollectionPanes* _collection = nullptr;
  WindowStateKeeper* _windowState = nullptr;
  // Made once the core has started.
  boost::shared_ptr<PlaybackController> _playback;
  boost::shared_ptr<PlaybackBridge> _playbackBridge;
  PlaybackControlsController* _controls = nullptr;
  // The main window holds it.
  TopBar* _topBar = nullptr;
  SongTableBinding* _songTableBinding = nullptr;
  DesktopServices* _desktop = nullptr;
  // Started at launch; the window takes it when it is made.
  std::unique_ptr<EqualiserController> _equaliserController;
  EqualiserWindow* _equaliser = nullptr;
  // The About panel while it shows.
  QPointer<QDialog> _about;
  LaunchMemoryRelease* _memoryRelease = nullptr;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _playedSongConnection;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _messageConnection;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _noticeConnection;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_APP_DELEGATE_H_
