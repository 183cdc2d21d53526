// The desktop program: the application object and the settings defaults
// before anything else, then the windows and the core's start-up, then the
// event loop. Closing the main window hides it; Quit ends the program.
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "app/desktop/playback_setup.h"
#include "app/shell/app.h"
#include "app/shell/app_delegate.h"
#include "app/shell/main_window.h"
#include "app/shell/qt_main_queue.h"

// Qt WebEngine's prebuilt engine frees some of its objects with a sized
// delete of another type; a build with AddressSanitizer would stop there.
// (The program ends with _Exit, so no leak check runs at its end.)
extern "C" char const* __asan_default_options() { return "new_delete_type_mismatch=0"; }

int main(int argc, char* argv[]) {
  // The sign-in window's engine shares its drawing contexts with the
  // widgets; this must be said before the application exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  QApplication::setApplicationName("Tulk");
  QApplication::setOrganizationDomain("corvel.com");
  // Hidden windows keep the program running until Quit.
  QApplication::setQuitOnLastWindowClosed(false);
  Tulk::QtMainQueue::install();
  Tulk::AppDelegate::setupDefaults();
  Tulk::AppDelegate delegate(Tulk::App::instance());
  delegate.applicationWillFinishLaunching();
  Tulk::PlaybackSetup playback(delegate, Tulk::App::instance());
  delegate.mainWindow()->show();
  delegate.applicationDidFinishLaunching();
  int const status = application.exec();
  // The core is not stopped in order: its objects end with the process.
  std::fflush(nullptr);
  std::_Exit(status);
}
