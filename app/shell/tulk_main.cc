#include "app/shell/tulk_main.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "app/desktop/playback_setup.h"
#include "app/shell/app.h"
#include "app/shell/app_delegate.h"
#include "app/shell/main_window.h"
#include "app/shell/qt_main_queue.h"

namespace Tulk {

void runTulk(int& argc, char** argv, std::function<void(AppDelegate&)> const& launched) {
  // The sign-in window's engine shares its drawing contexts with the
  // widgets; this must be said before the application exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  QApplication::setApplicationName("Tulk");
  QApplication::setOrganizationDomain("corvel.com");
  // Hidden windows keep the program running until Quit.
  QApplication::setQuitOnLastWindowClosed(false);
  QtMainQueue::install();
  AppDelegate::setupDefaults();
  AppDelegate delegate(App::instance());
  delegate.applicationWillFinishLaunching();
  PlaybackSetup playback(delegate, App::instance());
  delegate.mainWindow()->show();
  delegate.applicationDidFinishLaunching();
  if (launched) launched(delegate);
  int const status = application.exec();
  // The core is not stopped in order: its objects end with the process.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace Tulk
