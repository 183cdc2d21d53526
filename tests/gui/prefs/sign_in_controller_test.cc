// The sign-in controller without a window: the button's look and the
// spinner for each state of the service and the library, what a press and
// a refresh ask of them, and deliveries from other threads.
#include "gui/prefs/sign_in_controller.h"

#include <thread>

#include <QSignalSpy>
#include <QThread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "tests/gui/prefs/sign_in_doubles.h"

namespace Tulk {
namespace {

TEST(SignInControllerTest, EachStateGivesTheButtonItsLookAndTheSpinnerTurnsWhileConnectingOrBusy) {
  struct Case {
    IService::State state;
    char const* title;
    bool enabled;
    bool spinnerWhenIdle;
  };
  Case const cases[] = {
      {IService::Disconnected, "Log In", true, false},
      {IService::Connecting, "Connecting...", false, true},
      {IService::Connected, "Log Out", true, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.title);
    auto const service = boost::make_shared<ScriptedService>(c.state);
    auto const library = boost::make_shared<BusyLibrary>();
    SignInController controller;
    QSignalSpy signedOut(&controller, &SignInController::signedOut);
    controller.start(service, library);
    // The current values apply inside start.
    EXPECT_EQ(controller.buttonTitle(), c.title);
    EXPECT_EQ(controller.buttonEnabled(), c.enabled);
    EXPECT_EQ(controller.spinnerTurning(), c.spinnerWhenIdle);
    EXPECT_EQ(signedOut.count(), c.state == IService::Disconnected ? 1 : 0);

    // A refresh turns the spinner whatever the state; its end leaves what
    // the state says.
    library->setBusy(true);
    ASSERT_TRUE(deliverPending());
    EXPECT_TRUE(controller.spinnerTurning());
    library->setBusy(false);
    ASSERT_TRUE(deliverPending());
    EXPECT_EQ(controller.spinnerTurning(), c.spinnerWhenIdle);
    EXPECT_EQ(controller.buttonTitle(), c.title) << "the library leaves the button alone";
  }
}

TEST(SignInControllerTest, APressSignsOutOnlyWhenSignedInNow) {
  struct Case {
    IService::State state;
    int connects;
    int disconnects;
  };
  Case const cases[] = {
      {IService::Disconnected, 1, 0},
      {IService::Connecting, 1, 0},
      {IService::Connected, 0, 1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(int(c.state));
    auto const service = boost::make_shared<ScriptedService>();
    SignInController controller;
    controller.start(service, boost::make_shared<BusyLibrary>());
    // The state the service has now counts, even before it is shown.
    service->force(c.state);
    controller.press();
    EXPECT_EQ(service->connects, c.connects);
    EXPECT_EQ(service->disconnects, c.disconnects);
  }
}

TEST(SignInControllerTest, ARefreshClearsTheWayFirstAndIsRefusedWhileTheLibraryIsBusy) {
  auto const library = boost::make_shared<BusyLibrary>();
  SignInController controller;
  QObject::connect(&controller, &SignInController::refreshStarting,
                   [&] { library->calls.push_back("starting"); });

  // Not started: nothing to refresh, nothing to sign into.
  controller.refresh();
  controller.press();
  EXPECT_TRUE(library->calls.empty());

  controller.start(boost::make_shared<ScriptedService>(), library);
  controller.refresh();
  EXPECT_EQ(library->calls, (std::vector<std::string>{"starting", "refresh"}));

  library->calls.clear();
  library->setBusy(true);
  controller.refresh();
  EXPECT_TRUE(library->calls.empty()) << "read as it is now, not as last delivered";
}

TEST(SignInControllerTest, AStateChangeFromAnotherThreadArrivesOnTheGuiThread) {
  auto const service = boost::make_shared<ScriptedService>();
  SignInController controller;
  controller.start(service, boost::make_shared<BusyLibrary>());
  QThread* const gui = QThread::currentThread();
  std::vector<QThread*> threads;
  QObject::connect(&controller, &SignInController::buttonTitleChanged,
                   [&] { threads.push_back(QThread::currentThread()); });
  QObject::connect(&controller, &SignInController::spinnerTurningChanged,
                   [&] { threads.push_back(QThread::currentThread()); });

  std::thread([&] { service->force(IService::Connecting); }).join();
  EXPECT_EQ(controller.buttonTitle(), "Log In") << "never inside the publisher's call";
  ASSERT_TRUE(waitFor([&] { return controller.buttonTitle() == "Connecting..."; }));
  EXPECT_FALSE(controller.buttonEnabled());
  EXPECT_TRUE(controller.spinnerTurning());
  ASSERT_FALSE(threads.empty());
  for (QThread* thread : threads) EXPECT_EQ(thread, gui);
}

}  // namespace
}  // namespace Tulk
