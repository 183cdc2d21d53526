// The sign-in button and the activity spinner for each state of the music
// service.
#include "gui/shell/sign_in_presenter.h"

#include <gtest/gtest.h>

namespace Tulk {
namespace {

// Runs a table of three service states through signInButtonLook and activitySpinnerTurns, so the
// button and the spinner are checked against the same state.
TEST(SignInPresenterTest, EachServiceStateTitlesTheButtonAndTurnsTheSpinnerWhileConnecting) {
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
    SignInButtonLook const look = signInButtonLook(c.state);
    EXPECT_EQ(look.title, c.title);
    EXPECT_EQ(look.enabled, c.enabled);
    // The first argument stands for a running refresh. Without one, Connecting alone turns the
    // spinner; with one, it turns in all three states.
    EXPECT_EQ(activitySpinnerTurns(false, c.state), c.spinnerWhenIdle);
    EXPECT_TRUE(activitySpinnerTurns(true, c.state)) << "a refresh always turns it";
  }
}

}  // namespace
}  // namespace Tulk
