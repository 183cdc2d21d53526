#include "gui/shell/tulk_main.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "gui/shell/app.h"
#include "gui/shell/app_delegate.h"
#include "gui/shell/main_window.h"
#include "gui/common/qt_main_queue.h"
#include "gui/weblogin/web_helper_process.h"

namespace Tulk {

void runTulk(int& argc, char** argv, std::function<void(AppDelegate&)> const& launched) {
  QApplication application(argc, argv);
  // Every start signs in through the sign-in window's browser, a process of
  // its own that takes a while to start: it starts now, alongside the
  // program's own start-up, and the first sign-in takes it over.
  WebHelperProcess::prestart();
  QApplication::setApplicationName("Tulk");
  QApplication::setOrganizationDomain("corvel.com");
  // Hidden windows keep the program running until Quit.
  QApplication::setQuitOnLastWindowClosed(false);
  QtMainQueue::install();
  AppDelegate::setupDefaults();
  AppDelegate delegate(App::instance());
  delegate.applicationWillFinishLaunching();
  delegate.mainWindow()->show();
  delegate.applicationDidFinishLaunching();
  if (launched) launched(delegate);
  int const status = application.exec();
  // The core is not stopped in order: its objects end with the process.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace Tulk
