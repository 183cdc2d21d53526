// Interface tests run GoogleTest inside a QApplication on the test
// services' Xvfb display (or offscreen when none is set).
#include <dlfcn.h>

#include <QApplication>

#include <gtest/gtest.h>

#include "gui/common/qt_main_queue.h"
#include "gui/weblogin/web_helper_process.h"
#include "core/base/global_locale.h"
#include "tests/support/test_program_end.h"

// Qt WebEngine's prebuilt engine frees some of its objects with a sized
// delete of another type; AddressSanitizer would stop the run inside it.
// Its caches, and the font and desktop-settings caches made for its window, also live
// until the process ends, which the leak check would report. (Their stacks
// are cut short where the system libraries have no frame pointers, so a
// library of the chain may stand first.)
extern "C" char const* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" char const* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libgio-2.0.so\n"
         "leak:libglib-2.0.so\nleak:swrast_dri.so\n";
}

int main(int argc, char* argv[]) {
  // Xvfb's GL driver is unloaded when the last GL context goes, which would
  // leave its allocations without a library name to suppress them by: keep
  // it loaded.
  dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // The sign-in window's engine shares drawing contexts with the widgets.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The text locale the program sets before anything else.
  Base::initGlobalLocale();
  QApplication application(argc, argv);
  // Core deliveries meant for the main thread arrive through the event loop,
  // as in the program.
  Tulk::QtMainQueue::install();
  // The sign-in windows' browser, built beside the program.
  Tulk::WebHelperProcess::setDefaultProgram(TULK_WEB_LOGIN_PROGRAM);
  ::testing::InitGoogleTest(&argc, argv);
  int const result = RUN_ALL_TESTS();
  Tulk::QtMainQueue::uninstall();
  Tulk::endTestProgram(result);
}
