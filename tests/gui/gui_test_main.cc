// Interface tests run GoogleTest inside a QApplication on the test
// services' Xvfb display (or offscreen when none is set).
#include <QApplication>

#include <gtest/gtest.h>

#include "app/shell/qt_main_queue.h"

// Qt WebEngine's prebuilt engine frees some of its objects with a sized
// delete of another type; AddressSanitizer would stop the run inside it.
// Its caches, and the font and widget caches made for its window, also live
// until the process ends, which the leak check would report.
extern "C" char const* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" char const* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libQt6Widgets.so\n";
}

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // The sign-in window's engine shares drawing contexts with the widgets.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  // Core deliveries meant for the main thread arrive through the event loop,
  // as in the program.
  Tulk::QtMainQueue::install();
  ::testing::InitGoogleTest(&argc, argv);
  int const result = RUN_ALL_TESTS();
  Tulk::QtMainQueue::uninstall();
  return result;
}
