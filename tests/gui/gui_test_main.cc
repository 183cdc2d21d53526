// Interface tests run GoogleTest inside a QApplication on the test
// services' Xvfb display (or offscreen when none is set).
#include <QApplication>

#include <gtest/gtest.h>

#include "app/shell/qt_main_queue.h"
#include "core/base/global_locale.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // The text locale the program sets before anything else.
  Base::initGlobalLocale();
  QApplication application(argc, argv);
  // Core deliveries meant for the main thread arrive through the event loop,
  // as in the program.
  Tulk::QtMainQueue::install();
  ::testing::InitGoogleTest(&argc, argv);
  int const result = RUN_ALL_TESTS();
  Tulk::QtMainQueue::uninstall();
  return result;
}
