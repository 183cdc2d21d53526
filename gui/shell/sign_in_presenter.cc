/*
 * Maps the service's state to a button look, from which the spinner's rule also takes its busy
 * flag.
 */
#include "gui/shell/sign_in_presenter.h"

#include <QObject>

namespace Tulk {

SignInButtonLook signInButtonLook(IService::State state) {
  SignInButtonLook look;
  switch (state) {
    case IService::Disconnected:
      look.title = QObject::tr("Log In");
      break;
    case IService::Connecting:
      look.title = QObject::tr("Connecting...");
      look.enabled = false;
      look.busy = true;
      break;
    // Any state not named above also reads "Log Out", enabled and not busy by the struct's
    // defaults.
    case IService::Connected:
    default:
      look.title = QObject::tr("Log Out");
      break;
  }
  return look;
}

bool activitySpinnerTurns(bool libraryRefreshing, IService::State state) {
  return libraryRefreshing || signInButtonLook(state).busy;
}

}  // namespace Tulk
