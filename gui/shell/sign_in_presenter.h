// How the sign-in button and the activity spinner show the music service's
// state: "Log In" while signed out, "Connecting..." (disabled, the spinner
// turning) while signing in, "Log Out" once signed in.
//
// Thread safety: pure functions.
#ifndef TULK_GUI_SHELL_SIGN_IN_PRESENTER_H_
#define TULK_GUI_SHELL_SIGN_IN_PRESENTER_H_

#include <QString>

#include "core/contracts/i_service.h"

namespace Tulk {

struct SignInButtonLook {
  QString title;
  bool enabled = true;
  // The service is busy signing in: the activity spinner turns.
  bool busy = false;
};

SignInButtonLook signInButtonLook(IService::State state);

// The activity spinner turns while the library refreshes or the service
// signs in.
bool activitySpinnerTurns(bool libraryRefreshing, IService::State state);

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_SIGN_IN_PRESENTER_H_
