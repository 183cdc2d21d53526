#include "gui/shell/tulk_main.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QIcon>

#include "core/app/service_manager.h"
#include "core/contracts/i_keychain.h"
#include "core/googleplay/google_play_service.h"
#include "core/linux/settings_file_preferences.h"
#include "gui/controls/playback_controls_controller.h"
#include "gui/desktop/single_instance.h"
#include "gui/desktop/startup_notification.h"
#include "gui/desktop/termination_signals.h"
#include "gui/shell/app.h"
#include "gui/shell/app_delegate.h"
#include "gui/shell/browser_warm_up.h"
#include "gui/shell/main_window.h"
#include "gui/shell/quit_sequence.h"
#include "gui/shell/window_state_keeper.h"
#include "gui/common/qt_main_queue.h"
#include "gui/table/song_table_view.h"

namespace Tulk {

namespace {

// How long the browser of a stored sign-in waits at most for the library's
// first drawing.
int const kBrowserWarmUpFallbackMilliseconds = 10000;

}  // namespace

void runTulk(int& argc, char** argv, std::function<void(AppDelegate&)> const& launched) {
  // The desktop's id for this launch; the X11 platform takes it out of the
  // environment when the application is made.
  char const* const launchId = std::getenv("DESKTOP_STARTUP_ID");
  std::string const startupId = launchId ? launchId : "";
  QApplication application(argc, argv);
  QApplication::setApplicationName("Tulk");
  QApplication::setOrganizationDomain("corvel.com");
  // The desktop entry and icon the desktop shows for the windows.
  QGuiApplication::setDesktopFileName(QStringLiteral("tulk"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/tulk.svg")));
  // One program per session: a later launch shows the first one's window
  // and ends here, before the store or anything else is opened.
  std::unique_ptr<ISingleInstance> const instance = makeSingleInstance(startupId);
  if (!instance->claim()) {
    std::fflush(nullptr);
    std::_Exit(0);
  }
  // Hidden windows keep the program running until Quit.
  QApplication::setQuitOnLastWindowClosed(false);
  QtMainQueue::install();
  // The application object over the user's settings file and keyring.
  boost::shared_ptr<App> const& app = App::instance();
  AppDelegate::setupDefaults(app);
  // The core starts first: the stored library is read while the windows
  // are made.
  app->initialize();
  AppDelegate delegate(app);
  delegate.applicationWillFinishLaunching();
  // Every start signs in through the sign-in window's browser, a process of
  // its own that takes a while to start: it starts ahead of the sign-in,
  // and the first sign-in takes it over.
  boost::shared_ptr<IKeychain> const keychain = app->keychain();
  bool const storedSignIn =
      keychain && !keychain->userName(GooglePlayService::keychainItemName()).empty();
  BrowserWarmUp browserWarmUp(storedSignIn, delegate.mainWindow()->findChild<SongTableView*>(),
                              kBrowserWarmUpFallbackMilliseconds, BrowserWarmUp::helperPrestart());
  // Every way of quitting ends here: the stores and settings are written
  // before the event loop ends, and a request to the music service under
  // way is answered and its answer stored first, off the screen.
  QuitSequence::Hooks quitting;
  quitting.hideWindows = [&delegate] { delegate.leaveForQuit(); };
  quitting.settleRequests = [app](std::chrono::milliseconds limit) {
    if (boost::shared_ptr<ServiceManager> const services = app->serviceManager())
      services->settleForQuit(limit);
  };
  QuitSequence quit(quitting);
  QObject::connect(&quit, &QuitSequence::savingRequested, delegate.playbackControls(),
                   &PlaybackControlsController::savePendingVolume);
  QObject::connect(&quit, &QuitSequence::savingRequested, delegate.windowState(),
                   &WindowStateKeeper::saveNow);
  TerminationSignals terminationSignals([&quit] { quit.quit(); });
  MainWindow* const window = delegate.mainWindow();
  instance->setActivationHandler([window](std::string const& laterLaunch) {
    markWindowForStartup(window, laterLaunch);
    window->bringToFront();
    completeStartup(window, laterLaunch);
  });
  window->show();
  delegate.applicationDidFinishLaunching();
  if (launched) launched(delegate);
  int const status = application.exec();
  // Settings are written off the interface's thread: the last changes
  // (the window's place, the volume) reach the disk before the end.
  app->settings().flush();
  // The core is not stopped in order: its objects end with the process.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace Tulk
