// The What's New window: shown from the Help menu as a floating window, its
// Pellum button, and the document view that stays at 102 % whatever zoom
// is asked for.
#include <string>
#include <vector>

#include <QAction>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "gui/shell/app.h"
#include "gui/shell/app_delegate.h"
#include "gui/shell/main_window.h"
#include "gui/common/scaled_document_view.h"
#include "gui/common/window_on_screen.h"
#include "gui/desktop/session_events.h"
#include "gui/shell/whats_new_window.h"
#include "core/contracts/url_opener.h"
#include "core/linux/settings_file_preferences.h"
#include "tests/gui/shell/gui_test_util.h"
#include "tests/support/fake_keychain.h"

namespace Tulk {
namespace {

// Drives the What's New window through an AppDelegate built over a scratch settings file and a
// fake keychain, then checks a bare document view for contrast. The tests trigger the Help menu's
// action, look at the window it shows, and read from a shared list which URLs were asked for. One
// table of zoom requests serves two tests: under the delegate each request must end at 1.02, and
// without it each must change the scale. The second result shows that the requests really reach
// the view, so the first can't pass merely because they do nothing.
class WhatsNewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settingsFile = boost::make_shared<SettingsFilePreferences>(folder.path("settings.json"));
    app.reset(new App(settingsFile, boost::make_shared<FakeKeychain>()));
    settingsFile->registerDefaults(AppDelegate::interfaceDefaults());
    setUrlOpener([this](std::string const& url) { opened.push_back(url); });
  }
  // The opener set in SetUp captures this fixture and outlives the test unless replaced; left in
  // place, a later call would write to a destroyed list.
  void TearDown() override { setUrlOpener(UrlOpener()); }

  // Declared first so that it is destroyed last, after app and settingsFile have let go of the
  // file inside it.
  ScratchFolder folder;
  boost::shared_ptr<SettingsFilePreferences> settingsFile;
  boost::shared_ptr<App> app;
  std::vector<std::string> opened;
};

TEST_F(WhatsNewTest, TheHelpMenuShowsItFloatingAndPellumsButtonTakesItAwayToTheStore) {
  AppDelegate delegate(app, new SessionEvents());
  WhatsNewWindow* window = delegate.whatsNewWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isVisible());
  QAction* item = delegate.menu().whatsNew;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "What's New in Tulk");

  item->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window->documentView()->toPlainText().contains("Pellum"));
  // Showing the window opens no URL, so the single entry expected below can only come from the
  // click.
  EXPECT_TRUE(opened.empty());

  QTest::mouseClick(window->pellumButton(), Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://corvel.example.com/pellum/store");

  // Shown again on the next request, the same window.
  item->trigger();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(delegate.whatsNewWindow(), window);
}

// The What's New window opens inside the screen: over the main window the
// first time, wherever that window is, and back inside the screen when it
// was left partly off it.
TEST_F(WhatsNewTest, ItOpensInsideTheScreen) {
  AppDelegate delegate(app, new SessionEvents());
  MainWindow* const main = delegate.mainWindow();
  WhatsNewWindow* const window = delegate.whatsNewWindow();
  QRect const screen = availableScreenArea(main);
  ASSERT_FALSE(screen.isEmpty());
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  QTest::qWait(50);  // the main window's own placement after its first show
  // Low on the screen, as the user may have left it.
  main->move(screen.left() + 40, screen.bottom() - 150);

  // The main window's top is now about 150 pixels above the screen's bottom edge, so a taller
  // window placed level with it would hang off the screen.
  delegate.menu().whatsNew->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_TRUE(screen.contains(window->frameGeometry())) << "over the main window, yet on the screen";

  window->hide();
  window->move(screen.left() + 10, screen.bottom() - 100);
  delegate.menu().whatsNew->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // Polled, since the window system may apply the corrected position some time after the window is
  // exposed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(window->frameGeometry()); }, 20000));
}

// Each way of zooming, applied to a view.
struct ZoomRequest {
  char const* name;
  // A plain function pointer: the table's lambdas convert to it only as long as they capture
  // nothing.
  void (*apply)(ScaledDocumentView*);
};

void ctrlWheel(ScaledDocumentView* view, int delta) {
  QPointF const at(view->viewport()->rect().center());
  QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  // Goes to the viewport, where a scroll area gets its wheel events, and is handled before the
  // call returns, so the event can live on the stack.
  QCoreApplication::sendEvent(view->viewport(), &event);
}

ZoomRequest const kZoomRequests[] = {
    {"half", [](ScaledDocumentView* v) { v->requestScale(0.5); }},
    {"one", [](ScaledDocumentView* v) { v->requestScale(1.0); }},
    {"four", [](ScaledDocumentView* v) { v->requestScale(4.0); }},
    {"ctrl+wheel up", [](ScaledDocumentView* v) { ctrlWheel(v, 120); }},
    {"ctrl+wheel down", [](ScaledDocumentView* v) { ctrlWheel(v, -120); }},
    {"zoom-in key", [](ScaledDocumentView* v) { QTest::keyClick(v, Qt::Key_Plus, Qt::ControlModifier); }},
    {"zoom-out key", [](ScaledDocumentView* v) { QTest::keyClick(v, Qt::Key_Minus, Qt::ControlModifier); }},
};

TEST_F(WhatsNewTest, TheDocumentStaysAt102PercentWhateverZoomIsAsked) {
  AppDelegate delegate(app, new SessionEvents());
  ScaledDocumentView* view = delegate.whatsNewWindow()->documentView();
  double const base = view->baseFontPointSize();
  // With a base of zero the font check below would compare 0 with 0 and prove nothing.
  ASSERT_GT(base, 0);
  EXPECT_DOUBLE_EQ(view->scaleFactor(), 1.02) << "from the start";
  for (ZoomRequest const& request : kZoomRequests) {
    SCOPED_TRACE(request.name);
    request.apply(view);
    EXPECT_DOUBLE_EQ(view->scaleFactor(), 1.02);
    EXPECT_NEAR(view->font().pointSizeF(), base * 1.02, 1e-6);
  }
  EXPECT_DOUBLE_EQ(AppDelegate::documentViewWillChangeScale(0.25), 1.02);
}

TEST(ScaledDocumentViewTest, WithoutADelegateEachWayOfZoomingChangesTheScale) {
  ScaledDocumentView view;
  view.setPlainText("text");
  view.resize(200, 100);
  for (ZoomRequest const& request : kZoomRequests) {
    SCOPED_TRACE(request.name);
    // Each pass starts from 2.0, a scale no entry asks for; starting from 1.0, the "one" request
    // would change nothing and fail.
    view.requestScale(2.0);
    request.apply(&view);
    EXPECT_NE(view.scaleFactor(), 2.0);
    EXPECT_NEAR(view.font().pointSizeF(), view.baseFontPointSize() * view.scaleFactor(), 1e-6);
  }
}

}  // namespace
}  // namespace Tulk
