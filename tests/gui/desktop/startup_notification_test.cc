// The launch feedback's message pieces, and the id a shown window carries
// for the window manager on the test display.
#include "gui/desktop/startup_notification.h"

#include <string>
#include <vector>

#include <QProcess>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace Tulk {
namespace {

TEST(StartupNotificationTest, TheRemoveMessageIsEscapedEndedAndCutIntoPieces) {
  struct Case {
    char const* id;
    std::vector<std::string> pieces;
  };
  std::string const nul(1, '\0');
  Case const cases[] = {
      // 11 + 1 + NUL: one piece, padded.
      {"x", {std::string("remove: ID=x") + std::string(8, '\0')}},
      // 11 + 8 + NUL = 20: exactly one piece.
      {"abc_TIME", {std::string("remove: ID=abc_TIME") + nul}},
      // 11 + 9 + NUL: the NUL alone in a second piece.
      {"abc_TIME1", {"remove: ID=abc_TIME1", std::string(20, '\0')}},
      // Spaces, quotes and backslashes are escaped.
      {"a b\"c\\d",
       {"remove: ID=a\\ b\\\"c\\\\", std::string("d") + nul + std::string(18, '\0')}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.pieces, startupRemovePieces(c.id));
  }
}

TEST(StartupNotificationTest, AMarkedWindowCarriesTheLaunchsId) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display";
  QWidget window;
  window.resize(100, 80);
  markWindowForStartup(&window, "tulk-test_TIME42");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  completeStartup(&window, "tulk-test_TIME42");
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"), QStringList{"-id", QString::number(window.winId()),
                                                   "_NET_STARTUP_ID"});
  ASSERT_TRUE(xprop.waitForFinished(10000));
  EXPECT_EQ("_NET_STARTUP_ID(UTF8_STRING) = \"tulk-test_TIME42\"",
            xprop.readAllStandardOutput().trimmed().toStdString());
}

}  // namespace
}  // namespace Tulk
